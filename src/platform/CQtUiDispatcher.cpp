#include "platform/CQtUiDispatcher.h"

#include <QMetaObject>
#include <QObject>

CQtUiDispatcher::CQtUiDispatcher() : m_context(std::make_unique<QObject>())
{}

// Deleting the context removes the queued calls still waiting for it.
CQtUiDispatcher::~CQtUiDispatcher() = default;

void CQtUiDispatcher::Post(std::function<void()> task)
{
    QMetaObject::invokeMethod(
        m_context.get(), [task = std::move(task)] { task(); }, Qt::QueuedConnection);
}
