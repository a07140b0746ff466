// The set-up the tablature stages' real-page tests share: the resources, the character templates and the
// outline steps loaded; the page buffer's stream count, the page resolution and the scales put back after.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "documents/page_store/page_buffer.h"
#include "engine/engine_driver.h"
#include "platform/roots/roots.h"
#include "recognition/characters/char_templates.h"
#include "recognition/page_image_holder.h"
#include "recognition/reading/ink_objects.h"
#include "recognition/recog_state.h"
#include "shell/reading_settings.h"

class TablaturePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        Roots_SetResources(std::string(TESSARELLE_SOURCE_DIR) + "/resources");
        CharTemplates_Load();
        ASSERT_TRUE(OutlineStepTable_Load());
        savedStreams_ = MainPageBuffer.streamCount;
        savedResolution_ = RecogPageImage.resolution;
        RecogScale = RecognitionScaleSettings{};
        ReadingSettings = ReadingSettingsRecord{};
    }
    void TearDown() override {
        EngineFreeAll(true);
        CharTemplates_Free();
        Roots_SetResources("");
        MainPageBuffer.streamCount = savedStreams_;
        RecogPageImage.resolution = savedResolution_;
        RecogScale = RecognitionScaleSettings{};
        RecogState = RecogStateRecord{};
    }
    int32_t savedStreams_ = 0;
    int32_t savedResolution_ = 0;
};
