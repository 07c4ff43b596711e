// dgnhost: a command-line host on the host engine. It loads design files through the filter
// module exactly as a host application does and shows what the host received: as text
// (info, tree), as a picture (svg), or saved back through the export filter (convert). It
// shows the filter's setup page (page), and registers the module (register, unregister).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "command_line.h"
#include "design_survey.h"
#include "drawing_notes.h"
#include "omissions.h"
#include "failure.h"
#include "host/engine.h"
#include "hosted_page.h"
#include "info_report.h"
#include "interrupt.h"
#include "load.h"
#include "module_loading.h"
#include "node_export.h"
#include "output_file.h"
#include "platform/combase.h"
#include "png_picture.h"
#include "svg_writer.h"

namespace {

using namespace dgnhost;
namespace fs = std::filesystem;

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kWrongUse = 2;
constexpr int kInternal = 70;
constexpr int kStopped = 130;

int Status(const Failure& failure) {
    if (failure.stopped) return kStopped;
    return failure.usage ? kWrongUse : kFailed;
}

int Report(const std::string& file, const Failure& failure) {
    std::fprintf(stderr, "dgnhost: %s: %s\n", file.c_str(), Describe(failure).c_str());
    return Status(failure);
}

// A failure whose reason names what it is about.
int Report(const Failure& failure) {
    std::fprintf(stderr, "dgnhost: %s\n", Describe(failure).c_str());
    return Status(failure);
}

// Whether two paths name one file (the second may not exist yet).
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec) && !ec;
}

// Where the run's registration comes from: the registry file, or the module beside dgnhost.
std::string RegistrySource(const std::string& registryFile) {
    return registryFile.empty() ? ModuleBesideProgram() : registryFile;
}

int RunInfo(const CommandLine& line) {
    int status = kDone;
    bool first = true;
    for (const std::string& file : line.files) {
        vnhost::Reset();
        vnhost::EnableJournal(false);
        LoadedDesign design;
        Failure failure;
        DesignSurvey survey;
        SurveyAlongside surveying(file);
        if (!design.Load(file, line.load, &failure)) {
            const int code = Report(file, failure);
            if (code == kStopped) return code;
            status = std::max(status, code);
            continue;
        }
        if (!surveying.Finish(&survey) || Interrupted()) {
            if (Interrupted()) return Report(file, Failure::Stopped());
            status = std::max(status, Report(file, Failure::Because("cannot be read")));
            continue;
        }
        if (!first) std::printf("\n");
        first = false;
        PrintInfo(stdout, file, survey, design);
    }
    return status;
}

int RunTree(const CommandLine& line) {
    const std::string& file = line.files[0];
    vnhost::EnableJournal(line.journal);
    LoadedDesign design;
    Failure failure;
    if (!design.Load(file, line.load, &failure)) return Report(file, failure);
    const std::string text = line.journal ? vnhost::JournalText()
                                          : vnhost::PrintTree(design.Document(), line.primitives);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kDone;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Writes the picture into a new file at `path`; false with the reason.
bool WriteSvgFile(const std::string& path, IUnknown* node, const SvgOptions& options,
                  Failure* failure, SvgSummary* summary) {
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(path.c_str(), "wb"));
    if (!out) {
        *failure = Failure::Because(std::string("cannot be created: ") + std::strerror(errno));
        return false;
    }
    const bool written = WriteSvg(node, options, out.get(), failure, summary);
    if (std::fclose(out.release()) != 0 && written) {
        *failure = Failure::Because(std::string("cannot be written: ") + std::strerror(errno));
        return false;
    }
    return written;
}

// What the picture leaves a person to know: that nothing is in it and why (unless the load
// has already warned of what it left out), and that a drawing with too many changes of pen
// is drawn by level and pen.
void TellAboutPicture(const std::string& file, const SvgSummary& summary, bool leftOut) {
    if (summary.grouped)
        std::fprintf(stderr,
                     "dgnhost: %s: %s runs of one pen, more than a renderer reads: drawn "
                     "by level and pen, not in drawing order\n",
                     file.c_str(), Counted(summary.orderedPaths).c_str());
    if (summary.drawn > 0 || leftOut) return;
    DesignSurvey survey;
    const std::string why = SurveyDesign(file, &survey) ? NothingDrawnReason(survey)
                                                        : std::string("no graphic element");
    std::fprintf(stderr, "dgnhost: %s: nothing drawn: %s\n", file.c_str(), why.c_str());
}

// The picture as SVG into a file or, for "-", to standard output; as PNG into a file named
// *.png, rendered from the SVG, which is written beside it first and removed.
int RunSvg(const CommandLine& line) {
    const std::string& file = line.files[0];
    const bool toStdout = line.output == "-";
    const bool png = !toStdout && IsPngName(line.output);
    if (!toStdout && SameFile(file, line.output))
        return Report(line.output, Failure::Because("is the design being read; not overwritten"));
    // The design is let go before a PNG is rendered: the two need not be in memory at once.
    auto design = std::make_unique<LoadedDesign>();
    Failure failure;
    if (!design->Load(file, line.load, &failure)) return Report(file, failure);
    const bool leftOut = !OmissionsOf(design->Node()).empty();

    SvgOptions options = line.svg;
    options.progress = line.load.progress;
    options.label = fs::path(file).filename().string() + ": picture";
    SvgSummary summary;
    if (toStdout) {
        const std::string name = "standard output";
        if (!WriteSvg(design->Node(), options, stdout, &failure, &summary))
            return Report(failure.stopped ? file : name, failure);
        if (std::fflush(stdout) != 0)
            return Report(name, Failure::Because(std::string("cannot be written: ") +
                                                 std::strerror(errno)));
        TellAboutPicture(file, summary, leftOut);
        return kDone;
    }
    OutputFile output(line.output);
    if (png) {
        const std::string svg = output.PartialPath() + ".svg";
        SetPartialOutput(svg.c_str());
        const bool written = WriteSvgFile(svg, design->Node(), options, &failure, &summary);
        SetPartialOutput(output.PartialPath().c_str());
        design.reset();
        const bool rendered = written && RenderPng(svg, output.PartialPath(), &failure);
        std::remove(svg.c_str());
        if (!rendered) return Report(failure.stopped ? file : line.output, failure);
        if (Interrupted()) return Report(file, Failure::Stopped()); // during the rendering
    } else if (!WriteSvgFile(output.PartialPath(), design->Node(), options, &failure, &summary)) {
        return Report(failure.stopped ? file : line.output, failure);
    }
    if (!output.Commit())
        return Report(line.output,
                      Failure::Because(std::string("cannot be written: ") + std::strerror(errno)));
    TellAboutPicture(file, summary, leftOut);
    return kDone;
}

int RunConvert(const CommandLine& line, const DesignFilters& filters) {
    const std::string& in = line.files[0];
    const std::string& outPath = line.files[1];
    if (SameFile(in, outPath))
        return Report(outPath, Failure::Because("is the design being read; not overwritten"));
    if (filters.save.empty())
        return Report(RegistrySource(line.registry),
                      Failure::Because("no export filter registered for .dgn"));
    LoadedDesign design;
    Failure failure;
    if (!design.Load(in, line.load, &failure)) return Report(in, failure);
    OutputFile output(outPath);
    if (!SaveNode(design.Node(), filters.save, WindowsPath(output.PartialPath()), &failure))
        return Report(failure.stopped ? in : outPath, failure);
    if (!output.Commit())
        return Report(outPath,
                      Failure::Because(std::string("cannot be written: ") + std::strerror(errno)));
    return kDone;
}

// The settings the filter holds, NAME=VALUE a line: check boxes 1 or 0, texts as they are.
bool PrintSettings(IUnknown* filter) {
    CComQIPtr<IVnSetup> setup(filter);
    CComPtr<IUnknown> settings;
    if (!setup || FAILED(setup->GetSettings(&settings))) return false;
    for (const std::u16string& name : vnhost::AttributeNames(settings)) {
        CComVariant value;
        vnhost::Attribute(settings, name, &value);
        std::string text;
        if (value.vt == VT_BOOL)
            text = value.boolVal == VARIANT_TRUE ? "1" : "0";
        else if (value.vt == VT_BSTR && value.bstrVal)
            text = vnplat::WideToUtf8(value.bstrVal, SysStringLen(value.bstrVal));
        std::printf("%s=%s\n", vnplat::WideToUtf8(name.c_str(), name.size()).c_str(), text.c_str());
    }
    return true;
}

int RunPage(const CommandLine& line, const DesignFilters& filters) {
    // A translation file is read by the module from beside itself: the page comes from a
    // copy of the module with the file beside it.
    ModuleCopy copy;
    Failure failure;
    if (!line.texts.empty() && !copy.Make(filters.import, {{kPageTextsFile, line.texts}}, &failure))
        return Report(failure);
    const std::string subject = "page";
    CComPtr<IUnknown> filter;
    HRESULT hr = filter.CoCreateInstance(filters.import.c_str());
    if (FAILED(hr))
        return Report(subject, Failure::Because("the import filter cannot be created", hr));
    HostedPage page;
    if (!page.Open(filter, &failure)) return Report(subject, failure);
    for (const auto& [name, value] : line.load.settings)
        if (!page.Change(name, value, &failure)) return Report(subject, failure);
    if (!line.load.settings.empty() && !page.Apply(&failure)) return Report(subject, failure);

    const PageLayout layout = page.Layout();
    if (!line.output.empty()) {
        OutputFile output(line.output);
        std::unique_ptr<std::FILE, FileCloser> out(std::fopen(output.PartialPath().c_str(), "wb"));
        if (!out)
            return Report(line.output, Failure::Because(std::string("cannot be created: ") +
                                                        std::strerror(errno)));
        const bool written = WritePageSvg(layout, out.get());
        if (std::fclose(out.release()) != 0 || !written || !output.Commit())
            return Report(line.output, Failure::Because(std::string("cannot be written: ") +
                                                        std::strerror(errno)));
    } else if (line.load.settings.empty()) {
        std::fputs(PageText(layout).c_str(), stdout);
    }
    if (!line.load.settings.empty() && !PrintSettings(filter))
        return Report(subject, Failure::Because("the filter's settings cannot be read", E_FAIL));
    return kDone;
}

int RunRegister(const CommandLine& line) {
    const bool unregister = line.command == CommandName::kUnregister;
    std::string changes;
    Failure failure;
    if (!RegisterModule(line.files[0], unregister, line.registry, &changes, &failure))
        return Report(failure);
    std::fputs(changes.c_str(), stdout);
    if (changes.empty())
        std::fprintf(stderr, "dgnhost: %s: %s\n", line.files[0].c_str(),
                     unregister ? "nothing of it was registered; nothing removed"
                                : "registered already; nothing changed");
    if (line.registry.empty() && !unregister)
        std::fprintf(stderr, "dgnhost: registered for this run only; --registry FILE keeps "
                             "the registration\n");
    return kDone;
}

int Run(const CommandLine& line, const DesignFilters& filters) {
    CommandLine withFilter = line;
    withFilter.load.filter = filters.import;
    switch (line.command) {
    case CommandName::kInfo:
        return RunInfo(withFilter);
    case CommandName::kTree:
        return RunTree(withFilter);
    case CommandName::kSvg:
        return RunSvg(withFilter);
    case CommandName::kConvert:
        return RunConvert(withFilter, filters);
    case CommandName::kPage:
        return RunPage(line, filters);
    case CommandName::kRegister:
    case CommandName::kUnregister:
        break; // run without the host (RunRegister)
    }
    return kWrongUse;
}

// The host engine and the filter module for the program's run: the registry (read from a
// file, or with the module beside dgnhost registered in it), then the host's classes, then
// the filters for design files from the host's filter list. Everything the run made is
// released before the host's own count of what is still alive is looked at.
class HostProcess {
public:
    explicit HostProcess(const std::string& registryFile) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // The registry comes first: loading a registry file replaces the whole registry,
        // and the host's classes enter theirs into it.
        if (!PrepareRegistry(registryFile, &failure_)) return;
        const HRESULT hr = vnhost::Install();
        if (FAILED(hr)) {
            failure_ = Failure::Because("the host engine cannot be started", hr);
            return;
        }
        // The host's image filter opens the PNG files a design references as rasters.
        const HRESULT images = vnhost::RegisterImageFilter();
        if (FAILED(images)) {
            failure_ = Failure::Because("the host's image filter cannot be registered", images);
            return;
        }
        ready_ = FindDesignFilters(RegistrySource(registryFile), &filters_, &failure_);
        vnhost::Reset();
        vnhost::EnableJournal(false); // the journal would keep every call of a large design
    }
    ~HostProcess() {
        FreeFilterModules();
        vnhost::Uninstall();
        CoUninitialize();
    }
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;
    bool Ready() const { return ready_; }
    const Failure& Why() const { return failure_; }
    const DesignFilters& Filters() const { return filters_; }

private:
    bool ready_ = false;
    Failure failure_;
    DesignFilters filters_;
};

} // namespace

int main(int argc, char** argv) {
    CatchInterrupt();
    CommandLine line;
    std::string text;
    switch (ParseCommandLine(argc, argv, &line, &text)) {
    case Parsed::kHelp:
        std::fputs(text.c_str(), stdout);
        return kDone;
    case Parsed::kWrong:
        std::fprintf(stderr, "dgnhost: %s\n%s", text.c_str(), UsageLine(argc, argv).c_str());
        return kWrongUse;
    case Parsed::kRun:
        break;
    }
    if (line.command == CommandName::kRegister || line.command == CommandName::kUnregister)
        return RunRegister(line);

    HostProcess host(line.registry);
    if (!host.Ready()) return Report(host.Why());
    const int status = Run(line, host.Filters());
    std::fflush(stdout);
    const std::string left = vnhost::Leaks();
    if (!left.empty()) {
        std::fprintf(stderr, "dgnhost: not released at the end: %s\n", left.c_str());
        return kInternal;
    }
    return status;
}
