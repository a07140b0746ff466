// The start-up of a run without windows, in the order the program takes it; the program's main and the
// test tools that read pages as the program does (read_dump) share it, so that a tool's read starts as
// the program's does. The settings groups are read between the foundation and the reading data.
#pragma once

// The headless toolbox, whose alerts go to standard error; the page store's and the staves' services; the
// documents folders.
void Startup_Foundation();

// What reading needs: the recognition data (false, after its report, when some file is there but cannot
// be read), the angle tables and the word lists (a list that fails to load is absent).
bool Startup_ReadingData();

// The same load on a thread of its own, for a run that only stores pages, so that it does not wait: the
// angle tables are made at once, the rest is loaded beside the main task, whose reports are kept until
// Startup_WaitReadingData. Every user of the recognition data or the word lists waits for it first.
void Startup_StartReadingData();
// Waits for the load started (answers at once when none runs or it has been waited for), gives out its
// reports and answers as Startup_ReadingData. Main task only.
bool Startup_WaitReadingData();

// The page store, for one process at a time: takes its lock (waiting() tells the user first when another
// run holds it; null says nothing), clears the temporary folders and reads the page index.
void Startup_PageStore(void (*waiting)());
