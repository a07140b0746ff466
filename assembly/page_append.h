// Appending a recognised page to the open score: the main thread's answer to the recognition event
// 'QRdr' kind 2. The page's items move from the recognition streams into the score streams at the page
// position chosen when reading started, the score's page tables follow, the page's data is written and
// its record marked read; a page that was cancelled, gave nothing or finds no room returns to unread.
#pragma once

// Main thread only. Always ends by posting 'QRdr' kind 1.
void AppendRecognisedPageToScore();
