// dgnhost: a command-line host on the host engine. It loads design files through the filter
// module exactly as a host application does and shows what the host received: as text
// (info, tree), as a picture (svg), or saved back through the export filter (convert).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "command_line.h"
#include "design_survey.h"
#include "failure.h"
#include "host/engine.h"
#include "info_report.h"
#include "interrupt.h"
#include "load.h"
#include "module_loading.h"
#include "node_export.h"
#include "output_file.h"
#include "platform/combase.h"
#include "svg_writer.h"

namespace {

using namespace dgnhost;
namespace fs = std::filesystem;

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kWrongUse = 2;
constexpr int kInternal = 70;
constexpr int kStopped = 130;

int Report(const std::string& file, const Failure& failure) {
    std::fprintf(stderr, "dgnhost: %s: %s\n", file.c_str(), Describe(failure).c_str());
    if (failure.stopped) return kStopped;
    return failure.usage ? kWrongUse : kFailed;
}

// Whether two paths name one file (the second may not exist yet).
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec) && !ec;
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
        if (!design.Load(file, line.load, &failure)) {
            const int code = Report(file, failure);
            if (code == kStopped) return code;
            status = std::max(status, code);
            continue;
        }
        if (!SurveyDesign(file, &survey)) {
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

int RunSvg(const CommandLine& line) {
    const std::string& file = line.files[0];
    if (SameFile(file, line.output))
        return Report(line.output, Failure::Because("is the design being read; not overwritten"));
    LoadedDesign design;
    Failure failure;
    if (!design.Load(file, line.load, &failure)) return Report(file, failure);

    OutputFile output(line.output);
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(output.PartialPath().c_str(), "wb"));
    if (!out)
        return Report(line.output,
                      Failure::Because(std::string("cannot be created: ") + std::strerror(errno)));
    const bool written = WriteSvg(design.Node(), line.svg, out.get(), &failure);
    const bool closed = std::fclose(out.release()) == 0;
    if (!written) return Report(failure.stopped ? file : line.output, failure);
    if (!closed || !output.Commit())
        return Report(line.output,
                      Failure::Because(std::string("cannot be written: ") + std::strerror(errno)));
    return kDone;
}

int RunConvert(const CommandLine& line) {
    const std::string& in = line.files[0];
    const std::string& outPath = line.files[1];
    if (SameFile(in, outPath))
        return Report(outPath, Failure::Because("is the design being read; not overwritten"));
    LoadedDesign design;
    Failure failure;
    if (!design.Load(in, line.load, &failure)) return Report(in, failure);
    OutputFile output(outPath);
    if (!SaveNode(design.Node(), WindowsPath(output.PartialPath()), &failure))
        return Report(failure.stopped ? in : outPath, failure);
    if (!output.Commit())
        return Report(outPath,
                      Failure::Because(std::string("cannot be written: ") + std::strerror(errno)));
    return kDone;
}

int Run(const CommandLine& line) {
    switch (line.command) {
    case CommandName::kInfo:
        return RunInfo(line);
    case CommandName::kTree:
        return RunTree(line);
    case CommandName::kSvg:
        return RunSvg(line);
    case CommandName::kConvert:
        return RunConvert(line);
    }
    return kWrongUse;
}

// The host engine and the filter module for the program's run; everything the run made is
// released before the host's own count of what is still alive is looked at.
class HostProcess {
public:
    HostProcess() {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        result_ = vnhost::Install();
        vnhost::Reset();
        vnhost::EnableJournal(false); // the journal would keep every call of a large design
        if (SUCCEEDED(result_)) result_ = LoadFilterModule();
    }
    ~HostProcess() {
        UnloadFilterModule();
        vnhost::Uninstall();
        CoUninitialize();
    }
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;
    HRESULT Result() const { return result_; }

private:
    HRESULT result_;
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

    HostProcess host;
    if (FAILED(host.Result())) {
        std::fprintf(stderr, "dgnhost: %s\n",
                     Describe(Failure::Because("the filter module cannot be loaded", host.Result()))
                         .c_str());
        return kFailed;
    }
    const int status = Run(line);
    std::fflush(stdout);
    const std::string left = vnhost::Leaks();
    if (!left.empty()) {
        std::fprintf(stderr, "dgnhost: not released at the end: %s\n", left.c_str());
        return kInternal;
    }
    return status;
}
