#include "screen/profile_findings.h"

#include <cstdio>
#include <memory>

#include "icc/icc_profile.h"
#include "icc/vcgt_tag.h"
#include "profile/display_profile.h"
#include "profile/profile_loader.h"
#include "screen/output_characterisation.h"

namespace ambrel_tool {
namespace {

const char* const kUsedTags[] = {"vcgt", "rXYZ", "gXYZ", "bXYZ", "wtpt"};

std::vector<std::string> ReportLines(const std::string& report) {
    std::vector<std::string> lines;
    std::string line;
    for (const char c : report) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The first report line of the status that decided the validation: a
// refused profile's warnings say nothing about why it was refused.
const std::string* WorstFinding(const ProfileFindings& f) {
    if (f.report.empty()) return nullptr;
    if (f.status >= ambrel::icValidateOK && f.status <= ambrel::icValidateCriticalError) {
        const std::string prefix =
            std::string(ambrel::StatusName(static_cast<ambrel::icValidateStatus>(f.status))) + "!";
        for (const std::string& line : f.report) {
            if (line.compare(0, prefix.size(), prefix) == 0) return &line;
        }
    }
    return &f.report.front();
}

double Fixed(int32_t value) { return static_cast<double>(ambrel::icFtoD(value)); }

TagFinding FindTag(ambrel::CIccProfile& profile, const char* name) {
    TagFinding t;
    t.name = name;
    ambrel::CIccTag* tag = profile.FindTag(ambrel::icGetSigVal(name));
    if (tag == nullptr) return t;
    t.present = true;
    t.type = SignatureText(static_cast<uint32_t>(tag->GetType()));
    if (t.name == "vcgt") {
        const auto* vcgt = dynamic_cast<const ambrel::CIccTagVcgt*>(tag);
        t.usable = vcgt != nullptr;
        if (vcgt != nullptr) {
            t.gammaType = static_cast<uint32_t>(vcgt->m_nReserved);
            for (int p = 0; p < AMBREL_RAMP_PLANES; ++p) {
                for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) t.ramp.plane[p][i] = vcgt->m_Table[p][i];
            }
        }
        return t;
    }
    // An XYZ-type tag with no number counts as absent too.
    const auto* xyz = dynamic_cast<const ambrel::CIccTagXYZ*>(tag);
    t.usable = xyz != nullptr && xyz->GetSize() > 0;
    if (t.usable) {
        const ambrel::icXYZNumber& n = xyz->m_XYZ[0];
        t.stored = {Fixed(n.X), Fixed(n.Y), Fixed(n.Z)};
    }
    return t;
}

uint32_t Be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The reader keeps no formula: its nine u16Fixed16 numbers are read from
// the tag's own bytes, found through the tag directory.
void ReadVcgtFormula(const std::vector<uint8_t>& bytes, TagFinding& t) {
    if (t.name != "vcgt" || !t.present || t.gammaType != 1 || bytes.size() < 132) return;
    const uint64_t count = Be32(bytes.data() + 128);
    for (uint64_t i = 0; i < count && 132 + 12 * (i + 1) <= bytes.size(); ++i) {
        const uint8_t* entry = bytes.data() + 132 + 12 * i;
        if (Be32(entry) != ambrel::icGetSigVal("vcgt")) continue;
        const uint64_t offset = Be32(entry + 4), size = Be32(entry + 8);
        if (size < 48 || offset + size > bytes.size()) return;
        const uint8_t* body = bytes.data() + offset + 12;
        for (int c = 0; c < 3; ++c) {
            for (int k = 0; k < 3; ++k) t.formulaValues[c][k] = Be32(body + 4 * (3 * c + k)) / 65536.0;
        }
        t.formula = true;
        return;
    }
}

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadProfileBytes(path, &bytes, &why)) bytes.clear();
    return bytes;
}

// Printable signatures in quotes, others as the hex number they are.
std::string Quoted(uint32_t sig) {
    const std::string text = SignatureText(sig);
    return text.rfind("0x", 0) == 0 && text.size() == 10 ? text : "'" + text + "'";
}

}  // namespace

std::string SignatureText(uint32_t sig) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((sig >> shift) & 0xFF);
        if (c < 0x20 || c >= 0x7F) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08x", static_cast<unsigned>(sig));
            return hex;
        }
        text += c;
    }
    return text;
}

bool IsMakerSignature(uint32_t sig) { return sig == ambrel::icGetSigVal("QALU"); }

const char* ValidationStatusText(int status) {
    switch (status) {
        case 0: return "OK: accepted";
        case 1: return "Warning: accepted";
        case 2: return "NonCompliant: refused (the load gives -2)";
        case 3: return "CriticalError: no profile (the load gives -2)";
        default: return "no status";
    }
}

namespace {

void FillFindings(ProfileFindings& f, ambrel::CIccProfile* profile, ambrel::icValidateStatus status,
                  const std::string& report, const std::vector<uint8_t>& bytes) {
    f.status = static_cast<int>(status);
    f.report = ReportLines(report);
    if (profile) {
        f.hasHeader = true;
        f.header = profile->m_Header;
        for (const char* name : kUsedTags) {
            f.tags.push_back(FindTag(*profile, name));
            ReadVcgtFormula(bytes, f.tags.back());
        }
        f.whiteFromChad =
            ambrel::PanelWhiteSourceOf(*profile) == ambrel::PanelWhiteSource::kAdaptationTag;
    }
}

}  // namespace

ProfileFindings ExamineProfile(const std::string& path) {
    ProfileFindings f;
    std::string report;
    ambrel::icValidateStatus status = ambrel::icValidateCriticalError;
    std::unique_ptr<ambrel::CIccProfile> profile(
        ambrel::ValidateIccProfile(path.c_str(), report, status));
    FillFindings(f, profile.get(), status, report, FileBytes(path));
    f.loadResult = ambrel::LoadPanelProfile(path.c_str(), f.loaded);
    return f;
}

ProfileFindings ExamineDisplayProfile(const std::vector<uint8_t>& bytes) {
    ProfileFindings f;
    std::string report;
    ambrel::icValidateStatus status = ambrel::icValidateCriticalError;
    std::unique_ptr<ambrel::CIccProfile> profile(
        ambrel::ValidateIccProfileMemory(bytes.data(), bytes.size(), report, status));
    FillFindings(f, profile.get(), status, report, bytes);
    f.loadResult = ambrel::LoadDisplayProfile(bytes.data(), bytes.size(), f.loaded);
    return f;
}

std::string RefusalDetail(const ProfileFindings& f) {
    if (f.loadResult == AMBREL_FOREIGN_PROFILE && f.hasHeader) {
        const bool manufacturer = IsMakerSignature(f.header.manufacturer);
        const bool creator = IsMakerSignature(f.header.creator);
        std::string detail = "the profile is not the maker's: ";
        if (!manufacturer) detail += "its device manufacturer is " + Quoted(f.header.manufacturer);
        if (!manufacturer && !creator) detail += " and ";
        if (!creator) detail += std::string(manufacturer ? "its " : "") + "creator is " +
                                Quoted(f.header.creator);
        detail += ", where the library takes only 'QALU' in both";
        if (SignatureText(f.header.creator) == kExportCreator) {
            detail += " (ambrel ramp --export-icc wrote it, for a colour-managed desktop)";
        }
        return detail;
    }
    if (f.loadResult == AMBREL_MISSING_TAG) {
        std::string missing;
        for (const TagFinding& t : f.tags) {
            if (t.name == "vcgt" || t.usable) continue;
            if (!missing.empty()) missing += ", ";
            missing += "'" + t.name + "'" + (t.present ? " (of type '" + t.type + "')" : "");
        }
        return "the profile lacks what the library needs: " +
               (missing.empty() ? std::string("a colorant or white-point tag") : missing);
    }
    if (f.loadResult == AMBREL_NO_PROFILE) {
        std::string detail = std::string("the reader refuses it: validation status ") +
                             std::to_string(f.status) + " (" + ValidationStatusText(f.status) + ")";
        const std::string* finding = WorstFinding(f);
        if (finding != nullptr) detail += ", first finding \"" + *finding + "\"";
        return detail;
    }
    return "load result " + std::to_string(f.loadResult);
}

}  // namespace ambrel_tool
