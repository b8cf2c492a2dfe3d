/*
 * Every prompt call first appends its kind and text to the record. The asking calls then take the
 * oldest answer from their own queue, so choices, inputs and file lists are used up separately,
 * each in the order it was queued.
 */
#include "base/RecordingPrompt.h"

QStringList RecordingPrompt::texts() const
{
    QStringList result;
    for (const Shown &item : m_shown)
        result << item.text;
    return result;
}

void RecordingPrompt::warning(const QString &text)
{
    m_shown.append({Kind::Warning, text});
}

void RecordingPrompt::information(const QString &text)
{
    m_shown.append({Kind::Information, text});
}

bool RecordingPrompt::nextChoice()
{
    // confirm and askYesNo share this one queue of answers.
    if (m_choices.empty())
        return false;
    const bool answer = m_choices.front();
    m_choices.pop_front();
    return answer;
}

bool RecordingPrompt::confirm(const QString &text)
{
    m_shown.append({Kind::Confirm, text});
    return nextChoice();
}

bool RecordingPrompt::askYesNo(const QString &text)
{
    m_shown.append({Kind::YesNo, text});
    return nextChoice();
}

std::optional<QString> RecordingPrompt::input(const QString &, const QString &prompt, const QString &)
{
    m_shown.append({Kind::Input, prompt});
    if (m_inputs.empty())
        return std::nullopt;
    const InputAnswer answer = m_inputs.front();
    m_inputs.pop_front();
    // A queued Cancel is used up like any other answer, so the next input takes the answer after
    // it.
    if (!answer.ok)
        return std::nullopt;
    return answer.text;
}

QStringList RecordingPrompt::chooseFiles(const FileRequest &request)
{
    m_shown.append({Kind::Files, request.caption});
    if (m_files.empty())
        return {};
    QStringList answer = std::move(m_files.front());
    m_files.pop_front();
    return answer;
}
