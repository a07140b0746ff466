// The open-documents request: the files the desktop asks the program to open (for now the files named on
// its command line), put into the open queue with the kinds their types imply, and opened.
#pragma once

#include <string>
#include <vector>

// Queues the files of one request in order: an item that is not a file is skipped, a MIDI file is refused
// with "ER_noopenmidi", and files beyond the queue's 400 entries are left out. Sets SeveralFilesOpened when
// the request names more than one item.
void QueueOpenRequest(const std::vector<std::u16string>& paths);
// QueueOpenRequest, then OpenQueuedDocuments.
void OpenDocumentsRequest(const std::vector<std::u16string>& paths);
