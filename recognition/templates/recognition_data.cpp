/*
 * Start-up clears the shared failure flag before the loaders run, since those in
 * template_files.cpp only raise it, and answers its inverse.
 */
#include "recognition/templates/recognition_data.h"

#include "recognition/characters/char_templates.h"
#include "recognition/ocr/ocr_languages.h"
#include "recognition/templates/template_files.h"

bool RecognitionData_Load() {
    TemplateFilesFailed = false;
    Templates_LoadIfPresent();
    CharTemplates_Load();
    ScanOcrLanguages();
    return !TemplateFilesFailed;
}

void RecognitionData_Free() {
    TemplateFiles_Free();
    CharTemplates_Free();
}
