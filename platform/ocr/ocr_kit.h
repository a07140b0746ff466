// The OCR kit as the program calls it: reference-counted handles for the kit's objects (context, reader,
// page, zones and their meanings, images), the line reader and learn callback base classes, and the kit's
// exception. Behind them stands Tesseract's LSTM engine; nothing outside this folder includes Tesseract.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace IDRS {

typedef char16_t IDRS_WCHAR;

// A rectangle as the kit hands it over: top, left, bottom, right; right and bottom exclusive.
struct IDRS_RECT {
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
};

// Kit error codes.
constexpr int kErrorNotImplemented = 1;
constexpr int kErrorLoadFile = 1002;
constexpr int kErrorRecognition = 1003;
constexpr int kErrorArgument = 1004;

class IDRSException : public std::exception {
public:
    IDRSException(int code, const char* file, int line) : code_(code), file_(file), line_(line) {}
    int GetErrorCode() const { return code_; }
    const char* GetSourceFile() const { return file_.c_str(); }
    int GetSourceLine() const { return line_; }
    const char* what() const noexcept override { return "OCR kit error"; }

private:
    int code_;
    std::string file_;
    int line_;
};

// The body of every kit object; handles share it.
class CObj {
public:
    virtual ~CObj() = default;
};

// A handle: copying shares the object, assigning an empty handle releases it.
class CObjPtr {
public:
    CObjPtr() = default;
    bool IsNull() const { return obj_ == nullptr; }
    explicit operator bool() const { return obj_ != nullptr; }

protected:
    explicit CObjPtr(std::shared_ptr<CObj> obj) : obj_(std::move(obj)) {}
    std::shared_ptr<CObj> obj_;
};

// The reader through which the kit pulls an image's rows from the program's memory.
class CLineReader {
public:
    virtual ~CLineReader() = default;
    // Copies byteCount bytes of row `row` into destination and answers it. The base class cannot.
    virtual void* ReadLine(void* destination, uint32_t row, uint32_t byteCount);
};

class CUnicodeString : public CObjPtr {
public:
    CUnicodeString() = default;
    static CUnicodeString Create();
    void Set(const IDRS_WCHAR* text);
    const IDRS_WCHAR* GetBuffer() const;
};

// An image held by the kit: 1 or 8 bits a pixel, rows of whole bytes (1 bit: leftmost pixel in the top bit,
// 1 = black; 8 bits: 0 = black).
class CImage : public CObjPtr {
public:
    CImage() = default;
    static CImage Create(int32_t width, int32_t height, int32_t bitsPerPixel);
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    int32_t GetBitsPerPixel() const;
    int32_t GetBytesPerLine() const;
    uint8_t* GetLinePointer(int32_t row) const;
};

class CImgPart : public CObjPtr {
public:
    CImgPart() = default;
    static CImgPart Create(const IDRS_RECT& rect);
    IDRS_RECT GetRect() const;
};

class CImgProcessor : public CObjPtr {
public:
    CImgProcessor() = default;
    static CImgProcessor Create(int32_t workSize);
    // Makes destination a new image holding the part of source inside the part's rectangle (clipped).
    void ExtractPart(CImage& destination, const CImgPart& part, const CImage& source);
};

// The learn callback base class: it keeps nothing and learns nothing.
class CLearnCB {
public:
    virtual ~CLearnCB() = default;
    virtual void SetImage(const CImage& image) {}
    virtual int Learn(const CUnicodeString& first, const IDRS_RECT& rect, const CUnicodeString& second,
                      int32_t a, int32_t b, int32_t c) {
        return 4;
    }
};

// Kit language numbers that a page may be read in; see OcrKit_TesseractName for which exist.
constexpr int kLanguageFallback = 101;

class CLngUtils {
public:
    // True when the two languages can be read together: both are written in the Latin script.
    static bool TestCompatibility(int32_t first, int32_t second);
};

class COCRContext : public CObjPtr {
public:
    COCRContext() = default;
    // Loads the languages' data; throws IDRSException(1002) when a language's data cannot be loaded.
    static COCRContext Create(const int32_t* languages, int32_t count, int32_t a, int32_t b, int32_t c,
                              int32_t d, const char* extra);
    void SetAdvancedParameters(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g,
                               int32_t h);
    void SetWorkDepth(int32_t depth);
    // The Tesseract language list the context was made with ("fra+eng").
    std::string GetLanguageList() const;

private:
    friend class CReader;
};

// One element of a zone's meaning: text (type 0) or format information (type 1).
constexpr int kMeaningText = 0;
constexpr int kMeaningFormatInfo = 1;
constexpr int kFormatLineEnd = 3;
constexpr int kFormatSpace = 5;
// Text attributes: bold, italic, underline.
constexpr uint32_t kAttributeBold = 0x2;
constexpr uint32_t kAttributeItalic = 0x4;
constexpr uint32_t kAttributeUnderline = 0x1;

class CMeaningElt : public CObjPtr {
public:
    CMeaningElt() = default;
    int32_t GetMEType() const;

protected:
    friend class CReader;
    friend class CMeaningEltTxt;
    friend class CMeaningEltFmtNfo;
    friend class CZoneMeaning;
};

class CMeaningEltTxt : public CMeaningElt {
public:
    CMeaningEltTxt() = default;
    explicit CMeaningEltTxt(const CMeaningElt& element);
    IDRS_RECT GetPosition() const;
    uint32_t GetAttributes() const;
    uint32_t GetLength() const;
    const IDRS_WCHAR* GetBuffer() const;
    // A text element of its own (the layer's tests make results of a chosen shape with it).
    static CMeaningEltTxt Create(const IDRS_RECT& position, const std::u16string& text, uint32_t attributes);
};

class CMeaningEltFmtNfo : public CMeaningElt {
public:
    CMeaningEltFmtNfo() = default;
    explicit CMeaningEltFmtNfo(const CMeaningElt& element);
    int32_t GetFmtNfoType() const;
    static CMeaningEltFmtNfo Create(int32_t type);
};

class CZoneMeaning : public CObjPtr {
public:
    CZoneMeaning() = default;
    static CZoneMeaning Create();
    uint32_t GetCount() const;
    CMeaningElt GetAt(uint32_t index) const;
    void Append(const CMeaningElt& element);
};

class CZone : public CObjPtr {
public:
    CZone() = default;
    static CZone Create(const CZoneMeaning& meaning);
    CZoneMeaning Meaning() const;
};

class CPage : public CObjPtr {
public:
    CPage() = default;
    static CPage Create();
    // Pulls the image's rows through the reader. Image type 1: 1 bit a pixel, leftmost pixel in the top bit,
    // 1 = black. Image type 2: 8 bits a pixel, 0 = paper (the complement of a grey level).
    void SetSourceImage(int32_t width, int32_t height, int32_t imageType, int32_t resolution,
                        CLineReader& reader, int32_t flags);
    uint32_t GetZoneCount() const;
    CZone GetZoneAt(uint32_t index) const;
    // Replaces the page's result (the reader's Recognize and the tests).
    void SetZones(const CZone* zones, uint32_t count);

private:
    friend class CReader;
};

class CReader : public CObjPtr {
public:
    CReader() = default;
    static CReader Create();
    void SetOCRParameters(const COCRContext& context);
    void SetOrientationDetectionParameters(int32_t a, int32_t b);
    void Analyze(CPage& page, int32_t flags);
    // Reads the page's image as one line of text; the result becomes the page's zones. Throws
    // IDRSException when there is no context or image, or the engine fails.
    void Recognize(CPage& page, int32_t a, int32_t b);
};

class CIDRS {
public:
    static void Unload();
};

}  // namespace IDRS

// Lets go of the engine kept loaded between pages (the next page loads it again).
void OcrKit_ReleaseEngines();
// The Tesseract language that stands for the kit's resource name ("grm" -> "deu"), or null when the kit
// language has none.
const char* OcrKit_TesseractName(const char* kitName);
// The Tesseract language of a kit language number, or null.
const char* OcrKit_TesseractLanguage(int32_t language);
// The folder of the kit's language data: TESSDATA_PREFIX when set, else the installed data folder. Stands
// for the Library/Frameworks folder of the kit's original home. False when the text would not fit.
bool Path_LibraryFrameworks(char16_t* out);
constexpr int kFrameworksPathUnits = 1024;
// The fraction (0..1) of a word's height by which its strokes lean right; the kit's italic attribute is
// set from it. pixels: 8-bit, 0 = black, rowBytes a row; the box is within the image.
double OcrKit_WordSlant(const uint8_t* pixels, int32_t rowBytes, int32_t left, int32_t top, int32_t right,
                        int32_t bottom);
constexpr double kItalicSlant = 0.12;
// Moves each run of small raised characters of a line image (8-bit, 0 = black, width bytes a row) down
// onto the baseline of the letter before it, as a chord name's raised suffix; answers whether any moved.
bool OcrKit_LowerRaisedCharacters(std::vector<uint8_t>* image, int32_t width, int32_t height);
