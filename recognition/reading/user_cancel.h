// The cancel poll that every stage, the engine and the tracer call: a page is given up when it was taken
// out of the read queue (stopRequested) or, while no recognition task runs, when the user presses a
// cancel key.
#pragma once

// 0 when the page is to be given up, else 1. With check 0 it only resets its key latch.
int PollUserCancel(int check);
