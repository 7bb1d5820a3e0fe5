#include "app/core/ViewQueues.h"

bool CPendingTaskQueue::AddPendingTask(int code)
{
    if (m_tasks.Contains(code)) return false;
    return m_tasks.Add(code);
}

void CPendingTaskQueue::RemovePendingTask(int code)
{
    if (code != ePendingClearAll) {
        m_tasks.RemoveAllEqual(code);
        return;
    }
    m_tasks.RemoveAll();
    if (m_onClearAll) m_onClearAll();
}

CDeferredMessageQueue::eTick CDeferredMessageQueue::TakeNext(TDeferredMessage& out)
{
    if (!m_messages.GetAt(0, out)) return eTickEmpty;
    m_messages.RemoveAt(0);
    return m_messages.GetCount() == 0 ? eTickLast : eTickDelivered;
}
