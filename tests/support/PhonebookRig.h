/*
 * Builds everything a TPhone window needs inside one temporary folder and hands it over through
 * services(). Fields are constructed in declaration order, so dir exists before the settings
 * store, Phone.dat and the Icons folder are placed under it. Tests add entries and icons directly
 * and set admin to choose the administrator answer. They then read adminAsked, redials, prompt and
 * help to see what the window did. window() builds a new TPhone over the same parts on each call,
 * so several windows share one phonebook and one state.
 */
#pragma once

#include "base/RecordingPrompt.h"
#include "base/TLog.h"
#include "base/settings/SettingsStore.h"
#include "extras/ui/SessionIcons.h"
#include "sessions/SessionState.h"
#include "sessions/store/RecordStore.h"
#include "sessions/ui/TPhone.h"
#include "support/RecordingHelp.h"
#include "support/ScriptedEntryEditors.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>

// The phonebook window's surroundings in a temporary folder: Phone.dat,
// drawn icons, its own settings, a recording prompt and help, scripted
// entry dialogs and an administrator check answered by `admin`.
class PhonebookRig {
public:
    QTemporaryDir dir;
    TLog log{QString()};
    RecordingPrompt prompt;
    RecordingHelp help;
    SettingsStore settings{
        SettingsFolders{dir.filePath(QStringLiteral("config")), dir.filePath(QStringLiteral("system"))}, log,
        [this](const QString &text) { prompt.warning(text); }};
    // phonePath() uses dir, which is declared earlier and is therefore already constructed at this
    // point.
    RecordStore phonebook{phonePath(), PhonebookEntry::fields(), PhonebookEntry::keyField()};
    SessionState state;
    SessionIcons icons;
    ScriptedEntryEditors editors;
    bool admin = true;
    // Counts calls to the administrator check in services(), whatever admin answers.
    int adminAsked = 0;
    // The redial values applied, as (wait, attempts).
    QList<std::pair<int, int>> redials;

    QString phonePath() const { return dir.filePath(QStringLiteral("Phone.dat")); }

    // Draws count icons, each a disc of its own colour, and loads them.
    void drawIcons(int count)
    {
        const QString folder = dir.filePath(QStringLiteral("Icons"));
        QDir().mkpath(folder);
        for (int i = 0; i < count; ++i) {
            // Each icon is a square of iconSize with a transparent background, so only the disc
            // and the number are drawn.
            QImage image(SessionIcons::iconSize, SessionIcons::iconSize, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            // The hue is (i * 67) % 360: icon 0 gets 0, icon 1 gets 67, and icon 6 gets 402 - 360
            // = 42, so neighbouring icons differ in colour.
            painter.setBrush(QColor::fromHsv((i * 67) % 360, 200, 220));
            painter.setPen(QPen(Qt::black, 2));
            painter.drawEllipse(3, 3, 26, 26);
            painter.drawText(image.rect(), Qt::AlignCenter, QString::number(i));
            painter.end();
            // The number is zero-padded to two digits (icon00, icon07, icon12), so for fewer than
            // 100 icons the file names sort alphabetically in number order.
            image.save(QStringLiteral("%1/icon%2.png").arg(folder).arg(i, 2, 10, QLatin1Char('0')));
        }
        icons.LoadIcons(folder);
    }

    PhonebookEntry addEntry(const QString &name, const QString &phone = QString(),
        const QList<std::pair<PhoneField, QString>> &values = {})
    {
        PhonebookEntry entry = PhonebookEntry::newEntry();
        entry.set(PhoneField::Name, name);
        entry.set(PhoneField::Phone, phone);
        // These values are applied after Name and Phone, so a Name or Phone pair given here
        // replaces the arguments.
        for (const auto &[field, text] : values)
            entry.set(field, text);
        phonebook.add(entry);
        // The caller gets the same entry that was added, so it can later be found or compared by
        // its key.
        return entry;
    }

    PhoneServices services()
    {
        // The first lambda is the administrator check: it counts the call, then answers with
        // admin. The second always returns true. The third appends each (wait, attempts) pair to
        // redials in call order.
        return PhoneServices{phonebook, state, prompt, help, settings, icons, editors,
            [this] {
                ++adminAsked;
                return admin;
            },
            [] { return true; },
            [this](int wait, int attempts) {
                redials << std::pair{wait, attempts};
            }};
    }
    std::unique_ptr<TPhone> window() { return std::make_unique<TPhone>(services()); }
};
