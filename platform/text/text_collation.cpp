// ICU root collators for the system's three orders. Each task opens its own collators once and keeps
// them (opening one per compare would cost more than the compare), so no collator is shared.
#include "platform/text/text_collation.h"

#include <unicode/ucol.h>

#include <array>
#include <cstdint>
#include <memory>

namespace {

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorCloser>;

UCollator* OpenCollator(CollationKind kind) {
    UErrorCode error = U_ZERO_ERROR;
    // The root collation: the C and POSIX locales would give a case-distinguishing byte-like order.
    UCollator* collator = ucol_open("", &error);
    if (U_FAILURE(error) || collator == nullptr) {
        return nullptr;
    }
    if (kind != CollationKind::kDefault) {
        // Width and case differences live at the third level, accents at the second: stopping at the
        // second ignores width (and case); the case level brings case back without width.
        ucol_setStrength(collator, UCOL_SECONDARY);
        ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &error);
        ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &error);
        ucol_setAttribute(collator, UCOL_CASE_LEVEL, kind == CollationKind::kCase ? UCOL_ON : UCOL_OFF,
                          &error);
    }
    if (U_FAILURE(error)) {
        ucol_close(collator);
        return nullptr;
    }
    return collator;
}

UCollator* TaskCollator(CollationKind kind) {
    thread_local std::array<CollatorPtr, 3> collators;
    CollatorPtr& slot = collators[static_cast<int>(kind)];
    if (!slot) {
        slot.reset(OpenCollator(kind));
    }
    return slot.get();
}

// Code-unit order, for the case where no collator can be made.
int CompareUnits(const char16_t* a, size_t lengthA, const char16_t* b, size_t lengthB) {
    for (size_t i = 0; i < lengthA && i < lengthB; ++i) {
        if (a[i] != b[i]) {
            return a[i] < b[i] ? -1 : 1;
        }
    }
    return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

// Letters, digits and the full stop: the texts whose order without case the collator gives by their letters
// alone (the full stop before the digits, the digits before the letters, each in code order), so that a
// file extension or a key is compared without opening a collator, which costs more than a thousand
// compares.
bool IsPlainUnit(char16_t unit) {
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9') ||
           unit == u'.';
}

bool IsPlainText(const char16_t* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (!IsPlainUnit(text[i])) {
            return false;
        }
    }
    return true;
}

char16_t FoldPlainUnit(char16_t unit) {
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

int ComparePlainNoCase(const char16_t* a, size_t lengthA, const char16_t* b, size_t lengthB) {
    for (size_t i = 0; i < lengthA && i < lengthB; ++i) {
        const char16_t unitA = FoldPlainUnit(a[i]);
        const char16_t unitB = FoldPlainUnit(b[i]);
        if (unitA != unitB) {
            return unitA < unitB ? -1 : 1;
        }
    }
    return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

}  // namespace

int TextCollation_Compare(CollationKind kind, const char16_t* a, size_t lengthA, const char16_t* b,
                          size_t lengthB) {
    static const char16_t kEmpty[1] = {0};
    if (a == nullptr) {
        a = kEmpty;
        lengthA = 0;
    }
    if (b == nullptr) {
        b = kEmpty;
        lengthB = 0;
    }
    lengthA = lengthA > INT32_MAX ? INT32_MAX : lengthA;
    lengthB = lengthB > INT32_MAX ? INT32_MAX : lengthB;
    if (kind == CollationKind::kIgnoreCase && IsPlainText(a, lengthA) && IsPlainText(b, lengthB)) {
        return ComparePlainNoCase(a, lengthA, b, lengthB);
    }
    UCollator* collator = TaskCollator(kind);
    if (collator == nullptr) {
        return CompareUnits(a, lengthA, b, lengthB);
    }
    switch (ucol_strcoll(collator, a, static_cast<int32_t>(lengthA), b, static_cast<int32_t>(lengthB))) {
        case UCOL_LESS:
            return -1;
        case UCOL_GREATER:
            return 1;
        default:
            return 0;
    }
}
