// Exports of the open score as sound, each through a temporary Standard MIDI File in the documents
// folder: the movie export, which renders the music into a 16-bit stereo WAVE file, and the AIFF export
// through the render plug-in (render_plugin.h), which no command of the program offers.
#pragma once

#include <string>

#include "documents/score_document/score_document_services.h"
#include "foundation/files/paths.h"

constexpr const char* kErrMovieNoMidi = "ER_qtm1";
constexpr const char* kErrMovieNoDestination = "ER_qtm2";
constexpr const char* kErrMovieConversion = "ER_qtm3";
constexpr const char* kErrAiffNotSaved = "ER_aifnotsaved";
constexpr const char* kMsgSavingAiff = "MGS_savingaiff";
constexpr const char* kMsgSeconds = "MGS_secs";
constexpr const char16_t* kMovieMidiName = u"MIDI_QTM";
constexpr const char16_t* kAiffMidiName = u"MIDI_AIFF";

// The document's path and display name for each sound format, set by a successful export.
struct SoundExportNamesRecord {
    char16_t moviePath[kPathCapacity] = {};
    char16_t movieName[kDocumentNameUnits] = {};
    char16_t aiffPath[kPathCapacity] = {};
    char16_t aiffName[kDocumentNameUnits] = {};
};
extern SoundExportNamesRecord SoundExportNames;

bool ExportQuickTimeMovie(const char16_t* destination);
bool ExportAudioAiff(const char16_t* destination);
// False after a failure or a cancel; the partial file is then removed.
bool RenderMidiToAiff(const char16_t* midiPath, const char16_t* destination);
// The extra score-document entries that the save dialog lists after its own.
int ExportFormatCount();
// The key of the last failed sound export (null after a success).
const char* LastSoundExportError();

// tessarelle --export-audio OUT.wav SCORE.opt: the movie export of a score document without windows.
int ExportAudioCommand(const std::string& out, const std::string& in);
