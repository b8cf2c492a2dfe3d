#pragma once

class AdminDialogs;
class DocumentLauncher;
class HelpService;
class HostLookup;
class QuickConnectDialogs;
class SoundPlayer;
class TransferDialogs;
class UserPrompt;

// The services through which the application reaches the user and the
// desktop, given at construction: each one not given is the Qt one over the
// main window. Tests give recording or scripted ones.
struct Services {
    UserPrompt *prompt = nullptr;
    HelpService *help = nullptr;
    HostLookup *lookup = nullptr;
    AdminDialogs *adminDialogs = nullptr;
    QuickConnectDialogs *quickConnect = nullptr;
    TransferDialogs *transferDialogs = nullptr;
    DocumentLauncher *launcher = nullptr;
    SoundPlayer *soundPlayer = nullptr;
};
