// The one-program-one-store rule: a process that uses the page store holds an exclusive lock on the
// documents folder, taken on the lock file "!Index.lock" beside the page index, for as long as it runs. A
// second process waits until the first has finished, and only then reads the index.
#pragma once

// Takes the lock, waiting while another process holds it; waiting, when given, is called once before the
// wait begins (to tell the user why nothing happens). False when the lock file cannot be made (a store
// on a read-only disc): the process then goes on without the lock. The lock is kept until
// PageStore_Unlock or the end of the process.
bool PageStore_Lock(void (*waiting)());
void PageStore_Unlock();
