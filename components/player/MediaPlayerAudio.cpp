// The audio output: the options dialog that chooses it and sets the volume, and the check that
// the engine really plays into a sound device.
#include "MediaPlayer.h"

#include "MediaPlayerInternals.h"
#include "MpvNames.h"
#include "PlayerOptionsDialog.h"

#include <algorithm>
#include <utility>

using namespace MediaPlayerInternals;

// Accepting the options dialog hands its values to ApplyOptions, which keeps, stores and sends
// them to the engine. The dialog opens without waiting for the list of outputs; ShowDialog
// requests it and ShowAudioOutputs fills it in from the reply. In the other direction,
// SetCurrentAo records the output in use and ResolveAudio later holds it against the choice made
// here. m_audioProblem keeps the verdict and also tells which status text this check may remove.
void MediaPlayer::ShowDialog(int which) {
    if (which != OptionsDialog)
        return;
    if (m_optionsDialog) {
        m_optionsDialog->raise();
        m_optionsDialog->activateWindow();
        return;
    }
    m_optionsDialog = new PlayerOptionsDialog(m_options, this);
    // Closing deletes the dialog, which empties the QPointer; the next ShowDialog then builds a
    // new one from the current m_options.
    m_optionsDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_optionsDialog, &QDialog::accepted, this,
            [this, dialog = m_optionsDialog] { ApplyOptions(dialog->Options()); });
    m_optionsDialog->open();
    if (m_engine)
        Request(Tag(Reply::AudioDevices, 0), MpvNames::Property::AudioDeviceList, MPV_FORMAT_NODE);
}

// The reply can arrive after the dialog has closed, hence the first check. The node belongs to
// libmpv, so its strings are copied.
void MediaPlayer::ShowAudioOutputs(const mpv_event& event) {
    if (!m_optionsDialog)
        return;
    const auto& property = *static_cast<const mpv_event_property*>(event.data);
    const auto& list = *static_cast<const mpv_node*>(property.data);
    if (list.format != MPV_FORMAT_NODE_ARRAY)
        return;
    QList<QPair<QString, QString>> outputs;
    for (int i = 0; i < list.u.list->num; ++i) {
        const mpv_node& entry = list.u.list->values[i];
        if (entry.format != MPV_FORMAT_NODE_MAP)
            continue;
        QString name;
        QString description;
        for (int k = 0; k < entry.u.list->num; ++k) {
            const mpv_node& value = entry.u.list->values[k];
            if (value.format != MPV_FORMAT_STRING)
                continue;
            const char* key = entry.u.list->keys[k];
            if (qstrcmp(key, MpvNames::AudioDeviceKey::Name) == 0)
                name = QString::fromUtf8(value.u.string);
            else if (qstrcmp(key, MpvNames::AudioDeviceKey::Description) == 0)
                description = QString::fromUtf8(value.u.string);
        }
        if (!name.isEmpty())
            outputs.append({name, description});
    }
    m_optionsDialog->SetAudioOutputs(outputs);
}

int MediaPlayer::Volume() const {
    return m_options.volume;
}

void MediaPlayer::SetVolume(int percent) {
    m_options.volume = std::clamp(percent, PlayerOptions::MinVolume, PlayerOptions::MaxVolume);
    if (m_engine)
        SetNumber(MpvNames::Property::Volume, m_options.volume);
}

void MediaPlayer::ApplyOptions(const PlayerOptions& options) {
    const PlayerOptions old = std::exchange(m_options, options);
    if (!options.Save())
        SetStatus(tr("Cannot store the player's options"));
    if (!m_engine)
        return;
    SetNumber(MpvNames::Property::Volume, options.volume);
    // Reopening the output would disturb playback, so a change of volume alone stops here.
    if (options.audioOutput == old.audioOutput)
        return;
    m_audioLog.clear();
    m_currentAo.clear();
    // Compared before m_audioProblem is cleared; another message, such as the storing failure
    // above, stays. Clearing it lets ResolveAudio report the new output's failure afresh.
    if (!m_audioProblem.isEmpty() && m_status == m_audioProblem)
        SetStatus({});
    m_audioProblem.clear();
    // Setting either property makes the engine reopen its audio output at once.
    const bool none = options.audioOutput == PlayerOptions::NullOutput;
    m_noSoundChosen = none;
    // A named device goes with any driver; the null and automatic choices both leave the device on
    // auto.
    const bool any = none || options.audioOutput == PlayerOptions::AutoOutput;
    SetText(MpvNames::Property::Ao, none ? MpvNames::Value::Null : MpvNames::Value::AnyAo);
    SetText(MpvNames::Property::AudioDevice,
            any ? QByteArray(MpvNames::Value::Auto) : options.audioOutput.toUtf8());
}

// Only notes the name; the verdict waits for ResolveAudio, so that log lines arriving meanwhile
// can supply the cause.
void MediaPlayer::SetCurrentAo(const QString& name) {
    m_currentAo = name;
    m_audioCheckPending = true;
}

void MediaPlayer::ResolveAudio() {
    if (!std::exchange(m_audioCheckPending, false))
        return;
    const bool silent = m_currentAo == QLatin1String(MpvNames::Value::Null) && !m_noSoundChosen;
    // Goes on only when the verdict changes: newly silent with no problem noted, or sounding again
    // with one noted.
    if (silent == !m_audioProblem.isEmpty())
        return;
    if (silent) {
        m_audioProblem = tr("No audio output: %1").arg(AudioCause());
        SetStatus(m_audioProblem);
        if (PlayState() == Playing)
            Pause();
    } else {
        if (m_status == m_audioProblem)
            SetStatus({});
        m_audioProblem.clear();
    }
}

QString MediaPlayer::AudioCause() const {
    if (m_audioLog.isEmpty())
        return tr("no sound device could be opened");
    const LogLine& first = m_audioLog.first();
    // A prefix "ao/alsa" gives the driver "alsa"; a plain "ao" gives none, and the text stands
    // alone.
    const QString driver = first.prefix.section(QLatin1Char('/'), 1);
    return driver.isEmpty() ? first.text : tr("%1: %2").arg(driver, first.text);
}
