// The command-line read: the files named are opened into the page store, every page they give is queued
// for reading (appended to the score), and the event loop runs until the queue is idle.
#pragma once

#include <string>
#include <vector>

// Prints one line a page (read, or why not) and answers the exit status: 0 when every page was read,
// else 1 (also when the files gave no page). With an export path, the score the pages made is then
// exported as MusicXML there when at least one page was read, and the status is 0 only when it was
// written too. Ctrl-C gives up the page being read and every page after it.
int ReadFilesCommand(const std::vector<std::u16string>& files, const std::string& exportOut = "");
// The same for file names as the command line gives them (made absolute against the current folder; a
// name that is not UTF-8 is reported and counts as a page not read).
int ReadCommandLineFiles(const std::vector<std::string>& files, const std::string& exportOut = "");
// Starts what reading needs once a run: the outline tables and the recognition events' handler. False
// when a data file that reading needs is missing or damaged.
bool Reading_Startup();
// Dispatches main-queue events until no page is being read and no event waits.
void Reading_RunUntilIdle();
