// The steps of a page that exist today, put into the recognition task's hooks: stave finding on the page
// picture, the import of the page's staves into the engine, and the line gap of one-line pages. The
// stages that have not arrived keep their empty hooks.
#pragma once

struct StaveGroupContext;
struct TextItem;

// Fills the hooks that are still empty; hooks that a caller set stay as they are.
void Reading_InstallSteps();

// Reads the default tempo text that the pipeline adds to a first page without one (one of the group's
// TextItems) as a tempo on its note, whatever the switch for tempo texts says.
void Reading_ReadDefaultTempo(StaveGroupContext* group, TextItem* text);
