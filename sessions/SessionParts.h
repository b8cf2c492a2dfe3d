#pragma once

#include <QString>

#include <functional>

class Comport;
class Dialer;
class DeviceList;
class HostLookup;
class LoggingOptions;
class MainView;
class Modem;
class ProtocolEngine;
class QuickConnectDialogs;
class SettingsStore;
class StatusLights;
class SessionState;
class TapiLine;
class TLog;
class RecordStore;
class UserPrompt;
struct TelnetFirewall;

// What the connect controller works with, all owned by the application.
struct SessionParts {
    Comport &port;
    SessionState &state;
    MainView &view;
    StatusLights &lights;
    TLog &log;
    HostLookup &lookup;
    UserPrompt &prompt;
    // The transfer engine: a transfer is cancelled when the connection
    // ends, and its abort-on-carrier-loss option is off while a TCP or
    // direct connection lasts.
    ProtocolEngine &engine;
    // The port log and trace, started with a connection and written out
    // when it ends.
    LoggingOptions &logging;
    SettingsStore &settings;
    // Phone.Dat: entries are read for the dial queue and written back when
    // a call comes up.
    RecordStore &phonebook;
    DeviceList &devices;
    // Builds the device list when it is empty and the port is closed.
    std::function<void()> Getdevices;
    Modem &modem;
    Dialer &dialer;
    TapiLine &tapi;
    QuickConnectDialogs &quickDialogs;
    const TelnetFirewall &firewall;
    // Gives the transfer engine the current entry's protocol options.
    std::function<void()> ApplyEntryProtocolOptions = {};
    // A connection is up: the automatic Zmodem trigger (when switched on)
    // and B+ detection; and off again when it goes.
    std::function<void()> armTransferTriggers = {};
    std::function<void()> removeTransferTriggers = {};
    // Starts the script at path (a name alone is looked for in the script
    // folder), and stops the running script.
    std::function<void(const QString &path)> StartScr = {};
    std::function<void()> stopScript = {};
};
