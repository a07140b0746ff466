// The steps of a page that exist today, put into the recognition task's hooks: stave finding on the page
// picture, the import of the page's staves into the engine, and the line gap of one-line pages. The
// stages that have not arrived keep their empty hooks.
#pragma once

// Fills the hooks that are still empty; hooks that a caller set stay as they are.
void Reading_InstallSteps();
