#include "design_survey.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "dgn/dgn_element.h"
#include "dgn/dgn_units.h"
#include "interrupt.h"

namespace dgnhost {
namespace {

// Design header fields (bytes from the start of the element).
constexpr std::size_t kHeaderBytes = 1536;
constexpr std::size_t kViewRecords = 46;
constexpr std::size_t kViewRecordBytes = 118;
constexpr std::uint16_t kViewOn = 0x0080;
constexpr std::size_t kSubPerMaster = 1112;
constexpr std::size_t kUnitsPerSub = 1116;
constexpr std::size_t kMasterName = 1120;
constexpr std::size_t kSubName = 1122;
constexpr std::size_t kGlobalOrigin = 1240; // x, y, z as D-floats
constexpr std::uint16_t kEndOfDesign = 0xFFFF;
// The body bytes of a shared-cell definition up to and with its length word.
constexpr std::size_t kCellLengthBody = 2 * (DGN_WORD_CELL_LENGTH + 1) - 4;
// A compound document (the later, V8 format) starts with these bytes.
constexpr std::uint8_t kCompoundDocument[4] = {0xD0, 0xCF, 0x11, 0xE0};

constexpr std::size_t kChunk = 1 << 16;
constexpr unsigned kFlatTypes = 128;

// Words are stored low byte first, and assembling them from bytes works on a host of either byte
// order and at odd addresses.
std::uint16_t Word(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// A 32-bit value stored high word first.
std::uint32_t HighWordFirst(const std::uint8_t* p) {
    // The bytes 01 00 02 00 are the words 1 and 2 and give 0x00010002; within each word the low
    // byte still comes first.
    return (static_cast<std::uint32_t>(Word(p)) << 16) | Word(p + 2);
}

// A unit name is at most two characters. Bytes outside printable ASCII are dropped and trailing
// spaces trimmed, so the result may be empty.
std::string UnitName(const std::uint8_t* p) {
    std::string name;
    for (int i = 0; i < 2; ++i)
        if (p[i] >= 0x20 && p[i] < 0x7F) name += static_cast<char>(p[i]);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

// Only control characters other than line ends and tabs rule text out; bytes from 0x80 up pass, so
// text in other encodings still counts.
bool LooksLikeText(const std::uint8_t* p, std::size_t n) {
    if (n == 0) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] < 0x20 && p[i] != '\n' && p[i] != '\r' && p[i] != '\t') return false;
    return true;
}

// Reads a file front to back in chunks, for a walk that never goes back.
class ChunkReader {
public:
    // Borrows the file, which must stay open as long as the reader is used and must not be
    // repositioned by others during the walk.
    explicit ChunkReader(std::FILE* file) : file_(file), buffer_(new std::uint8_t[kChunk]) {}

    // Copies up to n bytes; fewer only at the end of the file. Returns the count.
    std::size_t ReadSome(std::uint8_t* out, std::size_t n) {
        std::size_t done = 0;
        while (done < n) {
            if (pos_ == fill_ && !Refill()) break;
            const std::size_t take = std::min(n - done, fill_ - pos_);
            std::memcpy(out + done, buffer_.get() + pos_, take);
            pos_ += take;
            done += take;
        }
        return done;
    }
    bool Read(std::uint8_t* out, std::size_t n) { return ReadSome(out, n) == n; }
    // Passes over the next n bytes; false when the file ends first.
    bool Skip(std::uint64_t n) {
        // Reads through the bytes instead of seeking, because fseek can succeed beyond the end of
        // a file and would hide a body that is cut short.
        while (n > 0) {
            if (pos_ == fill_ && !Refill()) return false;
            const std::size_t take =
                static_cast<std::size_t>(std::min<std::uint64_t>(n, fill_ - pos_));
            pos_ += take;
            n -= take;
        }
        return true;
    }
    // Tells a read error from a plain end of file, which look the same to the reading methods.
    bool Failed() const { return std::ferror(file_) != 0; }

private:
    // Called only once the buffer is used up, as it overwrites what is there.
    bool Refill() {
        fill_ = std::fread(buffer_.get(), 1, kChunk, file_);
        pos_ = 0;
        return fill_ > 0;
    }

    std::FILE* file_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t pos_ = 0;
    std::size_t fill_ = 0;
};

// `h` must hold the full 1536 header bytes, since the fields are read at fixed offsets without a
// length check.
void ReadDesignHeader(const std::uint8_t* h, DesignSurvey* s) {
    s->hasUnits = true;
    s->subPerMaster = HighWordFirst(h + kSubPerMaster);
    s->unitsPerSub = HighWordFirst(h + kUnitsPerSub);
    s->masterName = UnitName(h + kMasterName);
    s->subName = UnitName(h + kSubName);
    for (int i = 0; i < 3; ++i)
        s->globalOrigin[i] = dgn::VaxD(h + kGlobalOrigin + 8 * i);
    for (std::size_t v = 0; v < 8; ++v)
        s->windowsOn[v] = (Word(h + kViewRecords + kViewRecordBytes * v) & kViewOn) != 0;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The walk of an open file, stopping early when `stop` says so (checked every 65,536
// elements).
template <typename Stop>
bool Survey(std::unique_ptr<std::FILE, FileCloser> file, DesignSurvey* s, Stop stop);

} // namespace

bool SurveyDesign(const std::string& path, DesignSurvey* s) {
    *s = DesignSurvey();
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    return Survey(std::move(file), s, [] { return Interrupted(); });
}

SurveyAlongside::SurveyAlongside(std::string path) : path_(std::move(path)) {
    // Only a regular file is read alongside: opening a pipe, or reading a device, could wait
    // for ever, where the load refuses them at once. The file is opened without waiting and
    // checked before the thread starts.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    std::FILE* opened = nullptr;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !(opened = ::fdopen(fd, "rb"))) {
        ::close(fd);
        return;
    }
    std::unique_ptr<std::FILE, FileCloser> file(opened);
    thread_ = std::thread([this, owned = std::move(file)]() mutable {
        sigset_t caught;
        sigemptyset(&caught);
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&caught, signal);
        pthread_sigmask(SIG_BLOCK, &caught, nullptr);
        read_ = Survey(std::move(owned), &survey_, [this] { return givenUp_.load(); });
    });
}

SurveyAlongside::~SurveyAlongside() {
    givenUp_ = true;
    if (thread_.joinable()) thread_.join();
}

bool SurveyAlongside::Finish(DesignSurvey* survey) {
    if (!thread_.joinable()) return SurveyDesign(path_, survey); // not a regular file
    thread_.join();
    *survey = std::move(survey_);
    return read_;
}

namespace {

template <typename Stop>
bool Survey(std::unique_ptr<std::FILE, FileCloser> file, DesignSurvey* s, Stop stop) {
    *s = DesignSurvey();
    ChunkReader in(file.get());

    // The first element, read whole when it is a design header, classifies the file.
    std::uint8_t head[kHeaderBytes] = {};
    std::size_t got = in.ReadSome(head, 4);
    if (got == 0) {
        s->kind = FileKind::kEmpty;
        return !in.Failed();
    }
    const DgnElementHeader first =
        DgnElementHeader::FromWords(Word(head), got >= 4 ? Word(head + 2) : 0);
    if (got >= 4 && std::memcmp(head, kCompoundDocument, 4) == 0) {
        s->kind = FileKind::kLaterDesign;
    } else if (got >= 4 && first.type == DGN_TYPE_DESIGN_HEADER && !first.deleted) {
        s->kind = (first.bit6 && first.complex) ? FileKind::kDesign3D : FileKind::kDesign2D;
    } else {
        s->kind = LooksLikeText(head, got) ? FileKind::kText : FileKind::kOther;
    }

    // Element by element from the first one: word 0 (the end-of-design word ends the
    // walk), word 1, then the body passed over. The walk ends where a read ends the design.
    // Counts of the usual types in an array while the walk goes, into the map at its end.
    std::array<ElementCount, kFlatTypes> flat{};
    struct Fold {
        std::array<ElementCount, kFlatTypes>& flat;
        DesignSurvey* s;
        ~Fold() {
            for (unsigned t = 0; t < kFlatTypes; ++t)
                if (flat[t].total > 0) s->types[t] = flat[t];
        }
    } fold{flat, s};
    std::uint64_t at = 0;            // where the element in hand starts
    std::uint64_t definitionEnd = 0; // where the components of the last definition end
    while (got >= 2) {
        const std::uint16_t w0 = Word(head);
        if (w0 == kEndOfDesign) {
            s->endWord = true;
            break;
        }
        if (got < 4) {
            s->cutShort = true;
            break;
        }
        const DgnElementHeader e = DgnElementHeader::FromWords(w0, Word(head + 2));
        if (e.EndsDesign()) {
            s->endWord = e.type == DGN_TYPE_END_OF_DESIGN;
            s->endsAtEmpty = !s->endWord;
            break;
        }
        const std::uint64_t body = 2ull * e.wordsToFollow;
        if (s->elements == 0 && s->kind != FileKind::kOther && s->kind != FileKind::kText &&
            e.type == DGN_TYPE_DESIGN_HEADER && 4 + body >= kHeaderBytes) {
            if (!in.Read(head + 4, kHeaderBytes - 4)) {
                s->cutShort = true;
                break;
            }
            ReadDesignHeader(head, s);
            if (!in.Skip(4 + body - kHeaderBytes)) s->cutShort = true;
        } else if (e.type == DGN_TYPE_SHARED_CELL_DEF && body >= kCellLengthBody) {
            if (!in.Read(head + 4, kCellLengthBody) || !in.Skip(body - kCellLengthBody)) {
                s->cutShort = true;
            } else {
                const std::uint64_t end =
                    at + 2ull * (Word(head + 2 * DGN_WORD_CELL_LENGTH) + DGN_CELL_FIXED_WORDS);
                definitionEnd = std::max(definitionEnd, end);
            }
        } else if (!in.Skip(body)) {
            s->cutShort = true;
        }
        if (s->cutShort) break;
        ++s->elements;
        ElementCount& count = e.type < kFlatTypes ? flat[e.type] : s->types[e.type];
        ++count.total;
        if (e.deleted) {
            ++count.deleted;
            ++s->deleted;
        } else if (e.type == DGN_TYPE_SHARED_CELL_DEF) {
            ++s->cellDefinitions;
        } else if (e.type == DGN_TYPE_SHARED_CELL) {
            ++s->cellInstances;
            if (at < definitionEnd) ++s->cellInstancesInDefinitions;
        }
        at += 4 + body;
        if ((s->elements & 0xFFFF) == 0 && stop()) return false;
        got = in.ReadSome(head, 4);
    }
    std::fseek(file.get(), 0, SEEK_END);
    const long size = std::ftell(file.get());
    if (size >= 0) s->bytes = static_cast<std::uint64_t>(size);
    return !in.Failed();
}

} // namespace

std::string ElementTypeName(unsigned type) {
    static const struct {
        unsigned type;
        const char* name;
    } kNames[] = {
        {1, "cell library header"},
        {DGN_TYPE_CELL_HEADER, "cell header"},
        {DGN_TYPE_LINE, "line"},
        {DGN_TYPE_LINE_STRING, "line string"},
        {DGN_TYPE_GROUP_DATA, "group data"},
        {DGN_TYPE_SHAPE, "shape"},
        {DGN_TYPE_TEXT_NODE, "text node"},
        {8, "digitizer setup"},
        {DGN_TYPE_DESIGN_HEADER, "design header"},
        {DGN_TYPE_LEVEL_SYMBOLOGY, "level symbology"},
        {DGN_TYPE_CURVE, "curve"},
        {DGN_TYPE_COMPLEX_CHAIN, "complex chain"},
        {13, "conic"},
        {DGN_TYPE_COMPLEX_SHAPE, "complex shape"},
        {DGN_TYPE_ELLIPSE, "ellipse"},
        {DGN_TYPE_ARC, "arc"},
        {DGN_TYPE_TEXT, "text"},
        {18, "surface"},
        {19, "solid"},
        {DGN_TYPE_BSPLINE_POLE, "B-spline pole"},
        {22, "point string"},
        {DGN_TYPE_CONE, "cone"},
        {DGN_TYPE_BSPLINE_SURFACE, "B-spline surface"},
        {25, "B-spline boundary"},
        {DGN_TYPE_BSPLINE_KNOT, "B-spline knot"},
        {DGN_TYPE_BSPLINE_CURVE, "B-spline curve"},
        {28, "B-spline weights"},
        {DGN_TYPE_DIMENSION, "dimension"},
        {DGN_TYPE_SHARED_CELL_DEF, "shared cell definition"},
        {DGN_TYPE_SHARED_CELL, "shared cell"},
        {DGN_TYPE_MULTILINE, "multiline"},
        {DGN_TYPE_TAG_VALUE, "tag value"},
        {DGN_TYPE_APPLICATION, "application"},
        {DGN_TYPE_RASTER_HEADER, "raster header"},
        {DGN_TYPE_RASTER_COMPONENT, "raster component"},
        {DGN_TYPE_RASTER_REFERENCE, "raster reference"},
    };
    // Types without an entry share the name "other", so the name alone does not identify a type.
    for (const auto& n : kNames)
        if (n.type == type) return n.name;
    return "other";
}

} // namespace dgnhost
