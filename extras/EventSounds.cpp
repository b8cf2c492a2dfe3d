/*
 * Keeps a path and an on/off flag for each event sound, loads and saves them through one table of
 * setting keys, and plays an event's sound through player_ only when it is enabled. The table's
 * row order is the index order of sounds_, so load, save and playIfOn agree on which event each
 * index means.
 */
#include "extras/EventSounds.h"

#include "base/FileNames.h"
#include "base/settings/SettingsStore.h"

#include <QFileInfo>

namespace {

struct EventSettings {
    const StringSetting &path;
    const char *defaultFile;
    const BooleanSetting &enabled;
};

const std::array<EventSettings, EventSounds::eventCount> &eventSettings()
{
    static const std::array<EventSettings, EventSounds::eventCount> table{{
        {Setting::OnConnectWav, Setting::defaultConnectWav, Setting::UseOnConnectWav},
        {Setting::OnDisConnectWav, Setting::defaultDisconnectWav, Setting::UseOnDisConnectWav},
        {Setting::OnFileComplete, Setting::defaultFileCompleteWav, Setting::UseOnFileCompleteWav},
        {Setting::OnFileFailed, Setting::defaultFileFailedWav, Setting::UseOnFileErrorWav},
    }};
    return table;
}

} // namespace

void EventSounds::load(SettingsStore &store, const QString &soundDir)
{
    for (int event = 0; event < eventCount; ++event) {
        const EventSettings &keys = eventSettings()[event];
        // A path with no stored value is the shipped file name in soundDir, e.g. soundDir plus
        // defaultConnectWav for the Connect row.
        sounds_[event].path = store.read(keys.path, soundDir + QString::fromLatin1(keys.defaultFile));
        sounds_[event].enabled = store.read(keys.enabled);
    }
}

void EventSounds::save(SettingsStore &store) const
{
    for (int event = 0; event < eventCount; ++event) {
        const EventSettings &keys = eventSettings()[event];
        store.write(keys.path, sounds_[event].path);
        store.write(keys.enabled, sounds_[event].enabled);
    }
}

void EventSounds::PlayWave(const QString &path)
{
    // An empty path or the none() marker means no sound. A path that resolves to no regular file
    // is skipped without any message.
    if (path.isEmpty() || path == none())
        return;
    const QString file = FileNames::resolve(path);
    if (QFileInfo(file).isFile())
        player_->play(file);
}

void EventSounds::stop()
{
    player_->stop();
}

void EventSounds::playIfOn(Event event)
{
    if (sounds_[event].enabled)
        PlayWave(sounds_[event].path);
}
