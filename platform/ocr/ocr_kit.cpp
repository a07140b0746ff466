// The OCR kit's objects over Tesseract: a context is an initialised engine for a language list, a page holds
// the image pulled through the program's line reader, and recognition reads that image as one line and
// turns Tesseract's blocks, lines and words into the kit's zones, text elements, spaces and line ends.
// Tesseract is loaded when the first context is made, not linked: it brings some fifty libraries with it,
// and a start of the program that reads no text should not pay for them.
#include "platform/ocr/ocr_kit.h"

#include <dlfcn.h>
// For the entry points' types only: every call goes through a pointer bound from the loaded library.
#include <tesseract/capi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace IDRS {

namespace {

#define KIT_THROW(code) throw IDRSException((code), __FILE__, __LINE__)

struct UnicodeStringBody : CObj {
    std::u16string text;
};

struct ImageBody : CObj {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 1;
    int32_t bytesPerLine = 0;
    std::vector<uint8_t> data;
};

struct ImgPartBody : CObj {
    IDRS_RECT rect;
};

struct ImgProcessorBody : CObj {
    int32_t workSize = 0;
};

// The library's file name, and the variable through which the tests name a missing or wrong one.
constexpr const char* kEngineLibrary = "libtesseract.so.5";
constexpr const char* kEngineLibraryVariable = "TESSARELLE_OCR_LIBRARY";

// The entry points of the loaded library that the kit calls.
struct EngineLibrary {
    decltype(&TessBaseAPICreate) create = nullptr;
    decltype(&TessBaseAPIDelete) destroy = nullptr;
    decltype(&TessBaseAPIInit2) init = nullptr;
    decltype(&TessBaseAPIEnd) end = nullptr;
    decltype(&TessBaseAPISetVariable) setVariable = nullptr;
    decltype(&TessBaseAPISetPageSegMode) setPageSegMode = nullptr;
    decltype(&TessBaseAPISetImage) setImage = nullptr;
    decltype(&TessBaseAPISetSourceResolution) setSourceResolution = nullptr;
    decltype(&TessBaseAPIRecognize) recognize = nullptr;
    decltype(&TessBaseAPIClear) clear = nullptr;
    decltype(&TessBaseAPIGetIterator) getIterator = nullptr;
    decltype(&TessResultIteratorDelete) deleteIterator = nullptr;
    decltype(&TessResultIteratorGetPageIterator) pageIterator = nullptr;
    decltype(&TessResultIteratorNext) next = nullptr;
    decltype(&TessResultIteratorGetUTF8Text) utf8Text = nullptr;
    decltype(&TessPageIteratorIsAtBeginningOf) isAtBeginningOf = nullptr;
    decltype(&TessPageIteratorBoundingBox) boundingBox = nullptr;
    decltype(&TessDeleteText) deleteText = nullptr;
    // OpenMP's, which the library brings along; null when it was built without.
    void (*setMaxActiveLevels)(int) = nullptr;
};

template <typename Function>
bool Bind(void* library, const char* name, Function* out) {
    void* symbol = dlsym(library, name);
    *out = reinterpret_cast<Function>(symbol);
    return symbol != nullptr;
}

// Loads the library and binds its entry points; null when it or any entry point is missing. The library
// stays loaded for the rest of the run: the kept engine and the library's own caches live in it until exit.
std::unique_ptr<EngineLibrary> LoadEngineLibrary(const std::string& file) {
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return nullptr;
    }
    auto e = std::make_unique<EngineLibrary>();
    const bool bound =
        Bind(library, "TessBaseAPICreate", &e->create) && Bind(library, "TessBaseAPIDelete", &e->destroy) &&
        Bind(library, "TessBaseAPIInit2", &e->init) && Bind(library, "TessBaseAPIEnd", &e->end) &&
        Bind(library, "TessBaseAPISetVariable", &e->setVariable) &&
        Bind(library, "TessBaseAPISetPageSegMode", &e->setPageSegMode) &&
        Bind(library, "TessBaseAPISetImage", &e->setImage) &&
        Bind(library, "TessBaseAPISetSourceResolution", &e->setSourceResolution) &&
        Bind(library, "TessBaseAPIRecognize", &e->recognize) &&
        Bind(library, "TessBaseAPIClear", &e->clear) &&
        Bind(library, "TessBaseAPIGetIterator", &e->getIterator) &&
        Bind(library, "TessResultIteratorDelete", &e->deleteIterator) &&
        Bind(library, "TessResultIteratorGetPageIterator", &e->pageIterator) &&
        Bind(library, "TessResultIteratorNext", &e->next) &&
        Bind(library, "TessResultIteratorGetUTF8Text", &e->utf8Text) &&
        Bind(library, "TessPageIteratorIsAtBeginningOf", &e->isAtBeginningOf) &&
        Bind(library, "TessPageIteratorBoundingBox", &e->boundingBox) &&
        Bind(library, "TessDeleteText", &e->deleteText);
    if (!bound) {
        return nullptr;
    }
    // Looked up through the library's handle: it finds the OpenMP runtime among the library's dependencies.
    Bind(library, "omp_set_max_active_levels", &e->setMaxActiveLevels);
    return e;
}

// The bound library, loaded on the first call; null when it cannot be loaded. Each file is tried once.
const EngineLibrary* Engine() {
    static std::mutex lock;
    static std::map<std::string, std::unique_ptr<EngineLibrary>> loaded;
    const char* named = std::getenv(kEngineLibraryVariable);
    const std::string file = named != nullptr && named[0] != 0 ? named : kEngineLibrary;
    std::lock_guard<std::mutex> guard(lock);
    auto found = loaded.find(file);
    if (found == loaded.end()) {
        found = loaded.emplace(file, LoadEngineLibrary(file)).first;
    }
    return found->second.get();
}

struct ContextBody : CObj {
    const EngineLibrary* engine = nullptr;
    TessBaseAPI* api = nullptr;
    std::string languages;
    std::string folder;
    explicit ContextBody(const EngineLibrary* library) : engine(library), api(library->create()) {}
    ContextBody(const ContextBody&) = delete;
    ContextBody& operator=(const ContextBody&) = delete;
    ~ContextBody() override {
        if (api != nullptr) {
            engine->end(api);
            engine->destroy(api);
        }
    }
};

struct EngineCache {
    std::mutex lock;
    std::shared_ptr<ContextBody> last;
};
EngineCache g_engines;

void ReleaseEngines() {
    std::lock_guard<std::mutex> guard(g_engines.lock);
    g_engines.last.reset();
}

struct ElementBody : CObj {
    int32_t type = kMeaningText;
    IDRS_RECT position;
    uint32_t attributes = 0;
    std::u16string text;
    int32_t formatType = 0;
};

struct ZoneMeaningBody : CObj {
    std::vector<CMeaningElt> elements;
};

struct ZoneBody : CObj {
    CZoneMeaning meaning;
};

struct PageBody : CObj {
    int32_t width = 0;
    int32_t height = 0;
    int32_t resolution = 0;
    // The image as Tesseract reads it: 8 bits a pixel, 0 = black.
    std::vector<uint8_t> grey;
    bool oneBit = false;
    std::vector<CZone> zones;
};

struct ReaderBody : CObj {
    COCRContext context;
};

template <typename Body>
Body* BodyOf(const std::shared_ptr<CObj>& obj) {
    Body* body = dynamic_cast<Body*>(obj.get());
    if (body == nullptr) {
        KIT_THROW(kErrorArgument);
    }
    return body;
}

// The script of each kit language: Latin, or another that cannot be read together with Latin.
enum class Script { kLatin, kGreek, kCyrillic };

struct KitLanguage {
    int32_t number;
    const char* kitName;
    const char* tesseract;  // null: Tesseract has no data for it
    Script script;
};

constexpr KitLanguage kKitLanguages[] = {
    {0, "eng", "eng", Script::kLatin},        {1, "grm", "deu", Script::kLatin},
    {2, "frn", "fra", Script::kLatin},        {3, "spn", "spa", Script::kLatin},
    {4, "itl", "ita", Script::kLatin},        {5, "brt", "eng", Script::kLatin},
    {6, "swd", "swe", Script::kLatin},        {7, "dan", "dan", Script::kLatin},
    {8, "nrw", "nor", Script::kLatin},        {9, "dut", "nld", Script::kLatin},
    {10, "prt", "por", Script::kLatin},       {11, "brz", "por", Script::kLatin},
    {12, "gal", "glg", Script::kLatin},       {13, "ice", "isl", Script::kLatin},
    {14, "grk", "ell", Script::kGreek},       {15, "cze", "ces", Script::kLatin},
    {16, "hun", "hun", Script::kLatin},       {17, "pol", "pol", Script::kLatin},
    {18, "rom", "ron", Script::kLatin},       {19, "slk", "slk", Script::kLatin},
    {20, "cro", "hrv", Script::kLatin},       {21, "ser", "srp", Script::kCyrillic},
    {22, "sln", "slv", Script::kLatin},       {23, "lux", "ltz", Script::kLatin},
    {24, "fin", "fin", Script::kLatin},       {25, "trk", "tur", Script::kLatin},
    {26, "rus", "rus", Script::kCyrillic},    {27, "bye", "bel", Script::kCyrillic},
    {28, "ukr", "ukr", Script::kCyrillic},    {29, "mac", "mkd", Script::kCyrillic},
    {30, "bul", "bul", Script::kCyrillic},    {31, "est", "est", Script::kLatin},
    {32, "lit", "lit", Script::kLatin},       {33, "afr", "afr", Script::kLatin},
    {34, "alb", "sqi", Script::kLatin},       {35, "cat", "cat", Script::kLatin},
    {36, "iri", "gle", Script::kLatin},       {37, "sco", "gla", Script::kLatin},
    {38, "bas", "eus", Script::kLatin},       {39, "bre", "bre", Script::kLatin},
    {40, "cor", "cos", Script::kLatin},       {41, "fri", "fry", Script::kLatin},
    {42, "nyn", "nor", Script::kLatin},       {43, "ind", "ind", Script::kLatin},
    {44, "mal", "msa", Script::kLatin},       {45, "swa", "swa", Script::kLatin},
    {46, "tag", "fil", Script::kLatin},       {51, "que", "que", Script::kLatin},
    {52, "aym", nullptr, Script::kLatin},     {53, "far", "fao", Script::kLatin},
    {54, "fru", nullptr, Script::kLatin},     {55, "grn", nullptr, Script::kLatin},
    {56, "hai", "hat", Script::kLatin},       {57, "rhe", nullptr, Script::kLatin},
    {58, "sar", nullptr, Script::kLatin},     {59, "kur", "kmr", Script::kLatin},
    {60, "ceb", "ceb", Script::kLatin},       {61, "bem", nullptr, Script::kLatin},
    {62, "cha", nullptr, Script::kLatin},     {63, "fij", nullptr, Script::kLatin},
    {64, "gan", nullptr, Script::kLatin},     {65, "han", nullptr, Script::kLatin},
    {66, "ido", nullptr, Script::kLatin},     {67, "int", nullptr, Script::kLatin},
    {68, "kic", nullptr, Script::kLatin},     {69, "kan", nullptr, Script::kLatin},
    {70, "mlg", nullptr, Script::kLatin},     {71, "mao", "mri", Script::kLatin},
    {72, "may", nullptr, Script::kLatin},     {73, "min", nullptr, Script::kLatin},
    {74, "nah", nullptr, Script::kLatin},     {75, "nya", nullptr, Script::kLatin},
    {76, "run", nullptr, Script::kLatin},     {77, "sam", nullptr, Script::kLatin},
    {78, "sho", nullptr, Script::kLatin},     {79, "som", nullptr, Script::kLatin},
    {80, "sot", nullptr, Script::kLatin},     {81, "sun", "sun", Script::kLatin},
    {82, "tah", nullptr, Script::kLatin},     {83, "ton", "ton", Script::kLatin},
    {84, "tsw", nullptr, Script::kLatin},     {85, "wol", nullptr, Script::kLatin},
    {86, "xho", nullptr, Script::kLatin},     {87, "zap", nullptr, Script::kLatin},
    {88, "jav", "jav", Script::kLatin},       {89, "pie", nullptr, Script::kLatin},
    {90, "occ", "oci", Script::kLatin},       {91, "man", nullptr, Script::kLatin},
    {92, "tok", nullptr, Script::kLatin},     {93, "bis", nullptr, Script::kLatin},
    {94, "hil", nullptr, Script::kLatin},     {95, "kap", nullptr, Script::kLatin},
    {96, "bal", nullptr, Script::kLatin},     {97, "bik", nullptr, Script::kLatin},
    {98, "ilo", nullptr, Script::kLatin},     {99, "mad", nullptr, Script::kLatin},
    {100, "war", nullptr, Script::kLatin},    {101, nullptr, "eng", Script::kLatin},
    {102, "sel", "srp_latn", Script::kLatin}, {103, "ltn", "lat", Script::kLatin},
    {104, "lav", "lav", Script::kLatin},      {115, "esp", "epo", Script::kLatin},
    {116, "mlt", "mlt", Script::kLatin},      {117, "zul", nullptr, Script::kLatin},
    {118, "afa", nullptr, Script::kLatin},    {119, "ast", nullptr, Script::kLatin},
    {120, "azl", "aze", Script::kLatin},      {121, "lub", nullptr, Script::kLatin},
    {122, "pap", nullptr, Script::kLatin},    {123, "tat", "tat", Script::kCyrillic},
    {124, "tur", nullptr, Script::kLatin},    {125, "wel", "cym", Script::kLatin},
    {128, "mex", "spa", Script::kLatin},      {129, "bsl", "bos", Script::kLatin},
    {130, "bsc", nullptr, Script::kCyrillic}, {131, "mol", "ron", Script::kLatin},
    {132, "tet", nullptr, Script::kLatin},    {133, "swg", "deu", Script::kLatin},
    {134, "kaz", "kaz", Script::kCyrillic},   {135, "mon", "mon", Script::kCyrillic},
    {136, "uzb", "uzb", Script::kLatin},
};

const KitLanguage* LanguageOf(int32_t number) {
    for (const KitLanguage& l : kKitLanguages) {
        if (l.number == number) {
            return &l;
        }
    }
    return nullptr;
}

constexpr int32_t kPaperAround = 8;

// Where Debian's tesseract-ocr-<language> packages put the language data.
constexpr const char* kInstalledDataFolder = "/usr/share/tesseract-ocr/5/tessdata";

std::string DataFolder() {
    const char* prefix = std::getenv("TESSDATA_PREFIX");
    return prefix != nullptr && prefix[0] != 0 ? std::string(prefix) : std::string(kInstalledDataFolder);
}

// Tesseract's parallel loops cost more than they gain on text lines this small, and the recognition task
// shares the machine with the program's own threads: they run on the calling thread alone. The loops ask
// for their thread count themselves, so only making every parallel region inactive (no active levels)
// holds them; nothing else in the program runs parallel regions.
void LimitEngineThreads(const EngineLibrary& engine) {
    if (engine.setMaxActiveLevels != nullptr) {
        engine.setMaxActiveLevels(0);
    }
}

// Softens a one-bit image by a 1-2-1 filter across and down: the engine learnt its letters from smooth
// renderings, and it tells a period from a comma, or "on" from "on.", better on softened edges.
void Soften(std::vector<uint8_t>* image, int32_t width, int32_t height) {
    std::vector<uint8_t>& p = *image;
    std::vector<uint8_t> across(p);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 1; x + 1 < width; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            across[i] = uint8_t((p[i - 1] + 2 * p[i] + p[i + 1]) / 4);
        }
    }
    for (int32_t y = 1; y + 1 < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            p[i] = uint8_t((across[i - size_t(width)] + 2 * across[i] + across[i + size_t(width)]) / 4);
        }
    }
}

void AppendUtf8(std::u16string* out, const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        uint32_t c = *p++;
        int more = 0;
        if (c >= 0xF0) {
            c &= 0x07;
            more = 3;
        } else if (c >= 0xE0) {
            c &= 0x0F;
            more = 2;
        } else if (c >= 0xC0) {
            c &= 0x1F;
            more = 1;
        } else if (c >= 0x80) {
            c = 0xFFFD;  // a stray continuation byte
        }
        for (; more > 0 && (*p & 0xC0) == 0x80; --more) {
            c = (c << 6) | (*p++ & 0x3F);
        }
        if (more > 0) {
            c = 0xFFFD;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out->push_back(char16_t(0xD800 + (c >> 10)));
            out->push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out->push_back(char16_t(c));
        }
    }
}

}  // namespace

void* CLineReader::ReadLine(void*, uint32_t, uint32_t) {
    KIT_THROW(kErrorNotImplemented);
}

// --- strings and images ---

CUnicodeString CUnicodeString::Create() {
    CUnicodeString s;
    s.obj_ = std::make_shared<UnicodeStringBody>();
    return s;
}

void CUnicodeString::Set(const IDRS_WCHAR* text) {
    BodyOf<UnicodeStringBody>(obj_)->text = text != nullptr ? text : u"";
}

const IDRS_WCHAR* CUnicodeString::GetBuffer() const {
    return BodyOf<UnicodeStringBody>(obj_)->text.c_str();
}

CImage CImage::Create(int32_t width, int32_t height, int32_t bitsPerPixel) {
    if (width <= 0 || height <= 0 || (bitsPerPixel != 1 && bitsPerPixel != 8)) {
        KIT_THROW(kErrorArgument);
    }
    auto body = std::make_shared<ImageBody>();
    body->width = width;
    body->height = height;
    body->bits = bitsPerPixel;
    body->bytesPerLine = bitsPerPixel == 1 ? (width + 7) / 8 : width;
    body->data.assign(size_t(body->bytesPerLine) * size_t(height), bitsPerPixel == 1 ? 0 : 255);
    CImage image;
    image.obj_ = body;
    return image;
}

int32_t CImage::GetWidth() const {
    return BodyOf<ImageBody>(obj_)->width;
}
int32_t CImage::GetHeight() const {
    return BodyOf<ImageBody>(obj_)->height;
}
int32_t CImage::GetBitsPerPixel() const {
    return BodyOf<ImageBody>(obj_)->bits;
}
int32_t CImage::GetBytesPerLine() const {
    return BodyOf<ImageBody>(obj_)->bytesPerLine;
}
uint8_t* CImage::GetLinePointer(int32_t row) const {
    ImageBody* body = BodyOf<ImageBody>(obj_);
    if (row < 0 || row >= body->height) {
        KIT_THROW(kErrorArgument);
    }
    return body->data.data() + size_t(row) * size_t(body->bytesPerLine);
}

CImgPart CImgPart::Create(const IDRS_RECT& rect) {
    auto body = std::make_shared<ImgPartBody>();
    body->rect = rect;
    CImgPart part;
    part.obj_ = body;
    return part;
}

IDRS_RECT CImgPart::GetRect() const {
    return BodyOf<ImgPartBody>(obj_)->rect;
}

CImgProcessor CImgProcessor::Create(int32_t workSize) {
    auto body = std::make_shared<ImgProcessorBody>();
    body->workSize = workSize;
    CImgProcessor p;
    p.obj_ = body;
    return p;
}

void CImgProcessor::ExtractPart(CImage& destination, const CImgPart& part, const CImage& source) {
    BodyOf<ImgProcessorBody>(obj_);
    const IDRS_RECT r = part.GetRect();
    const int32_t left = std::max(0, r.left), top = std::max(0, r.top);
    const int32_t right = std::min(source.GetWidth(), r.right);
    const int32_t bottom = std::min(source.GetHeight(), r.bottom);
    if (right <= left || bottom <= top) {
        KIT_THROW(kErrorArgument);
    }
    const int32_t bits = source.GetBitsPerPixel();
    CImage out = CImage::Create(right - left, bottom - top, bits);
    for (int32_t y = top; y < bottom; ++y) {
        const uint8_t* from = source.GetLinePointer(y);
        uint8_t* to = out.GetLinePointer(y - top);
        for (int32_t x = left; x < right; ++x) {
            if (bits == 8) {
                to[x - left] = from[x];
            } else if ((from[x >> 3] >> (7 - (x & 7))) & 1) {
                to[(x - left) >> 3] |= uint8_t(0x80 >> ((x - left) & 7));
            }
        }
    }
    destination = out;
}

// --- languages and contexts ---

bool CLngUtils::TestCompatibility(int32_t first, int32_t second) {
    const KitLanguage* a = LanguageOf(first);
    const KitLanguage* b = LanguageOf(second);
    return a != nullptr && b != nullptr && a->script == Script::kLatin && b->script == Script::kLatin;
}

COCRContext COCRContext::Create(const int32_t* languages, int32_t count, int32_t, int32_t, int32_t, int32_t,
                                const char*) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; ++i) {
        const char* name = OcrKit_TesseractLanguage(languages[i]);
        if (name == nullptr) {
            KIT_THROW(kErrorLoadFile);
        }
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.emplace_back(name);
        }
    }
    if (names.empty()) {
        KIT_THROW(kErrorArgument);
    }
    std::string list;
    for (const std::string& n : names) {
        list += (list.empty() ? "" : "+") + n;
    }
    const EngineLibrary* engine = Engine();
    if (engine == nullptr) {
        KIT_THROW(kErrorLoadFile);
    }
    const std::string folder = DataFolder();
    // Loading a language's data costs more than reading a page's lines: the engine last loaded stays,
    // for as long as the same languages are read from the same folder.
    std::lock_guard<std::mutex> guard(g_engines.lock);
    std::shared_ptr<ContextBody> body = g_engines.last;
    if (body == nullptr || body->engine != engine || body->languages != list || body->folder != folder) {
        g_engines.last.reset();
        body = std::make_shared<ContextBody>(engine);
        body->languages = list;
        body->folder = folder;
        if (body->api == nullptr ||
            engine->init(body->api, folder.c_str(), list.c_str(), tesseract::OEM_LSTM_ONLY) != 0) {
            KIT_THROW(kErrorLoadFile);
        }
        // The engine's own notes (resolution guesses, empty lines) are of no use to the program's user.
        engine->setVariable(body->api, "debug_file", "/dev/null");
        // Lines are cut out one by one: the engine is never to guess a page's layout.
        engine->setPageSegMode(body->api, tesseract::PSM_SINGLE_LINE);
        g_engines.last = body;
        // The engine shares its dictionaries through a cache of the library's own, made by the first
        // load; the kept engine must go before that cache does at exit, so its release is registered
        // after the first load.
        static const bool releaseAtExit = std::atexit(ReleaseEngines) == 0;
        (void)releaseAtExit;
    }
    COCRContext context;
    context.obj_ = body;
    return context;
}

void COCRContext::SetAdvancedParameters(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                        int32_t) {
    BodyOf<ContextBody>(obj_);
}

void COCRContext::SetWorkDepth(int32_t) {
    BodyOf<ContextBody>(obj_);
}

std::string COCRContext::GetLanguageList() const {
    return BodyOf<ContextBody>(obj_)->languages;
}

// --- results ---

int32_t CMeaningElt::GetMEType() const {
    return BodyOf<ElementBody>(obj_)->type;
}

CMeaningEltTxt::CMeaningEltTxt(const CMeaningElt& element) : CMeaningElt(element) {
    if (BodyOf<ElementBody>(obj_)->type != kMeaningText) {
        KIT_THROW(kErrorArgument);
    }
}

IDRS_RECT CMeaningEltTxt::GetPosition() const {
    return BodyOf<ElementBody>(obj_)->position;
}
uint32_t CMeaningEltTxt::GetAttributes() const {
    return BodyOf<ElementBody>(obj_)->attributes;
}
uint32_t CMeaningEltTxt::GetLength() const {
    return uint32_t(BodyOf<ElementBody>(obj_)->text.size());
}
const IDRS_WCHAR* CMeaningEltTxt::GetBuffer() const {
    return BodyOf<ElementBody>(obj_)->text.c_str();
}

CMeaningEltTxt CMeaningEltTxt::Create(const IDRS_RECT& position, const std::u16string& text,
                                      uint32_t attributes) {
    auto body = std::make_shared<ElementBody>();
    body->type = kMeaningText;
    body->position = position;
    body->text = text;
    body->attributes = attributes;
    CMeaningEltTxt e;
    e.obj_ = body;
    return e;
}

CMeaningEltFmtNfo::CMeaningEltFmtNfo(const CMeaningElt& element) : CMeaningElt(element) {
    if (BodyOf<ElementBody>(obj_)->type != kMeaningFormatInfo) {
        KIT_THROW(kErrorArgument);
    }
}

int32_t CMeaningEltFmtNfo::GetFmtNfoType() const {
    return BodyOf<ElementBody>(obj_)->formatType;
}

CMeaningEltFmtNfo CMeaningEltFmtNfo::Create(int32_t type) {
    auto body = std::make_shared<ElementBody>();
    body->type = kMeaningFormatInfo;
    body->formatType = type;
    CMeaningEltFmtNfo e;
    e.obj_ = body;
    return e;
}

CZoneMeaning CZoneMeaning::Create() {
    CZoneMeaning m;
    m.obj_ = std::make_shared<ZoneMeaningBody>();
    return m;
}

uint32_t CZoneMeaning::GetCount() const {
    return uint32_t(BodyOf<ZoneMeaningBody>(obj_)->elements.size());
}

CMeaningElt CZoneMeaning::GetAt(uint32_t index) const {
    const auto& elements = BodyOf<ZoneMeaningBody>(obj_)->elements;
    if (index >= elements.size()) {
        KIT_THROW(kErrorArgument);
    }
    return elements[index];
}

void CZoneMeaning::Append(const CMeaningElt& element) {
    BodyOf<ZoneMeaningBody>(obj_)->elements.push_back(element);
}

CZone CZone::Create(const CZoneMeaning& meaning) {
    auto body = std::make_shared<ZoneBody>();
    body->meaning = meaning;
    CZone z;
    z.obj_ = body;
    return z;
}

CZoneMeaning CZone::Meaning() const {
    return BodyOf<ZoneBody>(obj_)->meaning;
}

// --- pages and the reader ---

CPage CPage::Create() {
    CPage page;
    page.obj_ = std::make_shared<PageBody>();
    return page;
}

void CPage::SetSourceImage(int32_t width, int32_t height, int32_t imageType, int32_t resolution,
                           CLineReader& reader, int32_t) {
    PageBody* body = BodyOf<PageBody>(obj_);
    if (width <= 0 || height <= 0 || (imageType != 1 && imageType != 2)) {
        KIT_THROW(kErrorArgument);
    }
    const uint32_t rowBytes = imageType == 1 ? uint32_t(width + 7) / 8 : uint32_t(width);
    std::vector<uint8_t> row(rowBytes);
    body->grey.assign(size_t(width) * size_t(height), 255);
    for (int32_t y = 0; y < height; ++y) {
        reader.ReadLine(row.data(), uint32_t(y), rowBytes);
        uint8_t* out = body->grey.data() + size_t(y) * size_t(width);
        // The program hands black as 1 and grey complemented; the engine reads 0 as black.
        if (imageType == 1) {
            for (int32_t x = 0; x < width; ++x) {
                out[x] = ((row[size_t(x) >> 3] >> (7 - (x & 7))) & 1) ? 0 : 255;
            }
        } else {
            for (int32_t x = 0; x < width; ++x) {
                out[x] = uint8_t(255 - row[size_t(x)]);
            }
        }
    }
    body->width = width;
    body->height = height;
    body->resolution = resolution;
    body->oneBit = imageType == 1;
    body->zones.clear();
}

uint32_t CPage::GetZoneCount() const {
    return uint32_t(BodyOf<PageBody>(obj_)->zones.size());
}

CZone CPage::GetZoneAt(uint32_t index) const {
    const auto& zones = BodyOf<PageBody>(obj_)->zones;
    if (index >= zones.size()) {
        KIT_THROW(kErrorArgument);
    }
    return zones[index];
}

void CPage::SetZones(const CZone* zones, uint32_t count) {
    BodyOf<PageBody>(obj_)->zones.assign(zones, zones + count);
}

CReader CReader::Create() {
    CReader reader;
    reader.obj_ = std::make_shared<ReaderBody>();
    return reader;
}

void CReader::SetOCRParameters(const COCRContext& context) {
    BodyOf<ReaderBody>(obj_)->context = context;
}

void CReader::SetOrientationDetectionParameters(int32_t, int32_t) {
    BodyOf<ReaderBody>(obj_);
}

void CReader::Analyze(CPage& page, int32_t) {
    BodyOf<ReaderBody>(obj_);
    BodyOf<PageBody>(page.obj_);
}

void CReader::Recognize(CPage& page, int32_t, int32_t) {
    ReaderBody* reader = BodyOf<ReaderBody>(obj_);
    PageBody* body = BodyOf<PageBody>(page.obj_);
    if (reader->context.IsNull() || body->grey.empty()) {
        KIT_THROW(kErrorRecognition);
    }
    const ContextBody* context = BodyOf<ContextBody>(reader->context.obj_);
    const EngineLibrary& engine = *context->engine;
    TessBaseAPI* api = context->api;
    LimitEngineThreads(engine);
    // The engine reads a line best with some paper around it; the program's cut-outs hold only a few
    // pixels of margin. Positions are given back in the cut-out's own coordinates.
    const int32_t paddedWidth = body->width + 2 * kPaperAround;
    const int32_t paddedHeight = body->height + 2 * kPaperAround;
    std::vector<uint8_t> padded(size_t(paddedWidth) * size_t(paddedHeight), 255);
    for (int32_t y = 0; y < body->height; ++y) {
        std::memcpy(&padded[size_t(y + kPaperAround) * paddedWidth + kPaperAround],
                    &body->grey[size_t(y) * body->width], size_t(body->width));
    }
    // Raised type (a chord name's suffix) is set down on the line: the engine learnt lines of one baseline.
    OcrKit_LowerRaisedCharacters(&padded, paddedWidth, paddedHeight);
    if (body->oneBit) {
        Soften(&padded, paddedWidth, paddedHeight);
    }
    engine.setImage(api, padded.data(), paddedWidth, paddedHeight, 1, paddedWidth);
    engine.setSourceResolution(api, body->resolution);
    if (engine.recognize(api, nullptr) != 0) {
        engine.clear(api);
        KIT_THROW(kErrorRecognition);
    }
    body->zones.clear();
    std::unique_ptr<TessResultIterator, decltype(engine.deleteIterator)> it(engine.getIterator(api),
                                                                            engine.deleteIterator);
    TessPageIterator* const words = it != nullptr ? engine.pageIterator(it.get()) : nullptr;
    CZoneMeaning meaning;
    bool first = true;
    auto lineEnd = [&meaning]() { meaning.Append(CMeaningEltFmtNfo::Create(kFormatLineEnd)); };
    int left = 0, top = 0, right = 0, bottom = 0;
    // The box of a word is there exactly when the iterator stands on one: an empty result has none.
    if (words != nullptr && engine.boundingBox(words, tesseract::RIL_WORD, &left, &top, &right, &bottom)) {
        do {
            if (first || engine.isAtBeginningOf(words, tesseract::RIL_BLOCK)) {
                if (!first) {
                    lineEnd();
                    body->zones.push_back(CZone::Create(meaning));
                }
                meaning = CZoneMeaning::Create();
            } else if (engine.isAtBeginningOf(words, tesseract::RIL_TEXTLINE)) {
                lineEnd();
            } else {
                meaning.Append(CMeaningEltFmtNfo::Create(kFormatSpace));
            }
            first = false;
            left = top = right = bottom = 0;
            engine.boundingBox(words, tesseract::RIL_WORD, &left, &top, &right, &bottom);
            left -= kPaperAround;
            right -= kPaperAround;
            top -= kPaperAround;
            bottom -= kPaperAround;
            left = std::clamp(left, 0, body->width);
            right = std::clamp(right, left, body->width);
            top = std::clamp(top, 0, body->height);
            bottom = std::clamp(bottom, top, body->height);
            std::u16string text;
            const std::unique_ptr<char, decltype(engine.deleteText)> utf8(
                engine.utf8Text(it.get(), tesseract::RIL_WORD), engine.deleteText);
            if (utf8 != nullptr) {
                AppendUtf8(&text, utf8.get());
            }
            // The engine marks no styles; italics are told by the lean of the word's strokes.
            uint32_t attributes = 0;
            if (right > left && bottom > top &&
                OcrKit_WordSlant(body->grey.data(), body->width, left, top, right, bottom) >= kItalicSlant) {
                attributes |= kAttributeItalic;
            }
            IDRS_RECT position;
            position.top = top;
            position.left = left;
            position.bottom = bottom;
            position.right = right;
            meaning.Append(CMeaningEltTxt::Create(position, text, attributes));
        } while (engine.next(it.get(), tesseract::RIL_WORD));
        lineEnd();
        body->zones.push_back(CZone::Create(meaning));
    }
    it.reset();
    engine.clear(api);
}

// The engine stays loaded for the next page (see COCRContext::Create); its memory goes at exit.
void CIDRS::Unload() {}

}  // namespace IDRS

void OcrKit_ReleaseEngines() {
    IDRS::ReleaseEngines();
}

const char* OcrKit_TesseractName(const char* kitName) {
    if (kitName == nullptr) {
        return nullptr;
    }
    for (const IDRS::KitLanguage& l : IDRS::kKitLanguages) {
        if (l.kitName != nullptr && std::strcmp(l.kitName, kitName) == 0) {
            return l.tesseract;
        }
    }
    return nullptr;
}

const char* OcrKit_TesseractLanguage(int32_t language) {
    const IDRS::KitLanguage* l = IDRS::LanguageOf(language);
    return l != nullptr ? l->tesseract : nullptr;
}

bool Path_LibraryFrameworks(char16_t* out) {
    std::u16string path;
    IDRS::AppendUtf8(&path, IDRS::DataFolder().c_str());
    while (path.size() > 1 && path.back() == u'/') {
        path.pop_back();
    }
    if (path.size() >= size_t(kFrameworksPathUnits)) {
        out[0] = 0;
        return false;
    }
    std::copy(path.begin(), path.end(), out);
    out[path.size()] = 0;
    return true;
}
