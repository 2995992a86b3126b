#include "report/context_session.h"

#include <vector>

#include "screen/output_characterisation.h"

namespace ambrel_tool {
namespace {

// The profile file the library read and refused: PATH, or the folder's
// first candidate that exists (the one its probe took).
std::string RefusedFile(const std::string& path, const FolderSearch& folder) {
    if (!folder.isFolder) return path;
    for (const ProfileCandidate& c : folder.candidates) {
        if (c.exists) return c.path;
    }
    return std::string();
}

}  // namespace

ContextSession::ContextSession(const std::string& path, OtherMakers others) : path_(path) {
    context_ = Ambrel_Open(path.c_str(), &source_);
    errorType_ = Ambrel_GetErrorType();
    if (context_ == nullptr) {
        failure_ = {"context", "no context could be opened"};
        return;
    }
    folder_ = ExamineFolder(path);
    failure_ = PathFailure(path, source_, errorType_, folder_);
    if (others != OtherMakers::kDescribe || failure_.kind != "profile" || errorType_ != AMBREL_FOREIGN_PROFILE) {
        return;
    }
    // Only the maker test failed: a damaged file stays a failure, as does a
    // display profile an output would not take either.
    const std::string file = RefusedFile(path, folder_);
    if (file.empty()) return;
    const ProfileFindings findings = ExamineProfile(file);
    if (findings.loadResult != AMBREL_FOREIGN_PROFILE) return;
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadProfileBytes(file, &bytes, &why)) return;
    const OutputCharacterisation c = CharacteriseProfile(bytes, ProfileSource::kOption, file, "'" + file + "'");
    if (!c.refusal.empty()) return;
    context_->redXYZ = c.red;
    context_->greenXYZ = c.green;
    context_->blueXYZ = c.blue;
    context_->whiteXYZ = c.white;
    context_->baseRamp = c.calibration;
    // The gains as the open would have prepared them on this colorimetry.
    const int32_t prepared = CCTAPI(AMBREL_COMMAND_PREPARE_GAINS, context_);
    if (prepared != AMBREL_OK) {
        failure_ = {"refused", "the library refuses the colorimetry of '" + file + "': CCTAPI command 1 gave " +
                                   std::to_string(prepared)};
        return;
    }
    outputs_.file = file;
    outputs_.libraryRefusal = RefusalDetail(findings);
    outputs_.whiteFromChad = findings.whiteFromChad;
    outputs_.hasVcgt = c.hasVcgt;
    failure_ = {};
}

ContextSession::~ContextSession() { Ambrel_Close(context_); }

std::string OtherMakerNote(const OutputsProfile& profile) {
    return "the library takes only the maker's profiles, and for a host program '" + profile.file +
           "' gives the built-in defaults (" + profile.libraryRefusal +
           "); shown here as ambrel's outputs take it (set, run)";
}

}  // namespace ambrel_tool
