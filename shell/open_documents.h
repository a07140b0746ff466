// The open-documents request: the files the desktop asks the program to open (for now the files named on
// its command line), put into the open queue with the kinds their types imply, and opened.
#pragma once

#include <string>
#include <vector>

// Queues the files of one request in order. Each item that cannot be queued is reported by key and left
// out: a path too long for the program, an item that does not exist or is not a file, a MIDI file
// ("ER_noopenmidi"), a file of a kind no reader takes, and the files beyond the queue's 400 entries. Sets
// SeveralFilesOpened when the request names more than one item. Answers the number of items left out.
int QueueOpenRequest(const std::vector<std::u16string>& paths);
// QueueOpenRequest, then OpenQueuedDocuments. Answers the number of files left out or refused.
int OpenDocumentsRequest(const std::vector<std::u16string>& paths);
