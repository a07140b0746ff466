// The main thread's handling of a recognised page (kind 2) as far as the page itself goes: its data file
// gets the staves it was read with, its record the read state, or it returns to unread; then kind 1.
// Moving the page's items into the score streams belongs to the score assembly and hooks in here.
#pragma once

// The page is taken in when it has results and was not given up; the score assembly's share (the page's
// items into the score) runs through the hook.
void AppendRecognisedPageToScore();
extern void (*AppendRecognisedItems)();
