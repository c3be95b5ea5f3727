/*
 * Waits for one handle in rounds, serving sent messages between them and charging all rounds to
 * one time limit.
 */
#include "deskhub/SentMessageWait.h"

bool waitServingSentMessages(HANDLE object, DWORD waitMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        // Unsigned subtraction stays right when the tick count wraps to zero.
        const DWORD elapsed = GetTickCount() - start;
        const DWORD remaining = elapsed >= waitMs ? 0 : waitMs - elapsed;
        const DWORD result = MsgWaitForMultipleObjects(1, &object, FALSE, remaining, QS_SENDMESSAGE);
        if (result == WAIT_OBJECT_0)
            return true;
        // Last look at the object without waiting, so a signal that arrives right at the limit
        // still counts.
        if (result != WAIT_OBJECT_0 + 1 || remaining == 0)
            return WaitForSingleObject(object, 0) == WAIT_OBJECT_0;
        MSG message;
        // The peek itself delivers pending sent messages; without it the next round would wake for
        // the same ones.
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}
