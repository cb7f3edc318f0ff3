/*
 * Tracks which section heads the page and writes it to the settings store once the reader has
 * moved. topShown takes in each new top and starts a timer, whose timeout runs keepNow. A top
 * equal to m_written is not written again.
 */
#include "core/reading/resume_place.h"

#include "core/bookmarks/bookmark_slots.h"
#include "core/platform/settings_store.h"
#include "core/reading/note_binding.h"
#include "core/settings.h"

#include <QTimer>

namespace core {

ResumePlace::ResumePlace(QObject* parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("tmrResumeWrite"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(NoteBinding::kWriteDelayMs);
    connect(m_timer, &QTimer::timeout, this, [this] { keepNow(); });
}

void ResumePlace::load()
{
    const platform::SettingsStore store(kSettingsApplication);
    m_written = store.value(kSection, kKey, QString()).trimmed();
    m_target = bookmarks::jumpTarget(m_written);
}

void ResumePlace::topShown(const QString& id)
{
    if (id.isEmpty())
        return;
    // Tops 1, 1, 40, 1 make m_first 1 and set m_moved at 40; it stays set, so the return to 1
    // counts as a place too.
    if (m_first.isEmpty() && !m_moved)
        m_first = id;
    else if (id != m_first)
        m_moved = true;
    m_top = id;
    // The longest wait: a top that keeps changing is written two seconds after the first change,
    // not put off by the next ones.
    if (m_moved && m_top != m_written && !m_timer->isActive())
        m_timer->start();
}

bool ResumePlace::keepNow(QString* error)
{
    m_timer->stop();
    if (!m_moved || m_top.isEmpty() || m_top == m_written)
        return true;
    platform::SettingsStore store(kSettingsApplication, platform::SettingsStore::Access::Update);
    store.setValue(kSection, kKey, m_top);
    if (!store.sync()) {
        // m_written stays as it was, so the next call still sees an unwritten top.
        if (error)
            *error = store.errorString();
        return false;
    }
    m_written = m_top;
    return true;
}

}  // namespace core
