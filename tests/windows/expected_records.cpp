// The Linux half of the Wine suite: writes the profiles both targets read and
// the record snapshots that the Linux library gives for every case.
//   ambrel_expected_records OUT
// gives OUT/profiles/*.icm and OUT/expected/<snapshot>.bin; the library's
// console lines, between the case markers, go to standard output.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/host_library.h"
#include "support/icc_writer.h"
#include "windows/record_cases.h"
#include "windows/x_stage.h"
#include "windows/x_stage_profile.h"

using namespace ambrel_test;

namespace {

void WriteProfiles(const std::string& folder) {
    MakerProfileOptions srgb;  // the writer's defaults: sRGB colorants adapted to D50
    MakerProfileOptions p3;    // Display P3 adapted to D50: red Z is slightly negative
    p3.red = {0.5151, 0.2412, -0.0011};
    p3.green = {0.2919, 0.6922, 0.0419};
    p3.blue = {0.1571, 0.0666, 0.7841};
    p3.white = {0.9420, 1.0, 1.0215};
    MakerProfileOptions adobe;
    adobe.red = {0.6097, 0.3111, 0.0195};
    adobe.green = {0.2053, 0.6257, 0.0609};
    adobe.blue = {0.1492, 0.0632, 0.7446};
    adobe.white = {0.9350, 1.0, 1.0650};
    MakerProfileOptions d50White;  // a panel white equal to the illuminant: Bradford adapts by ~1
    d50White.white = {0.9642, 1.0, 0.8249};
    MakerProfileOptions noVcgt;
    noVcgt.withVcgt = false;
    MakerProfileOptions formula;
    formula.vcgt.gammaType = 1;
    IccProfileLayout foreignCreator = MakerProfileLayout();
    foreignCreator.creator = Sig("lcms");
    IccProfileLayout foreignMaker = MakerProfileLayout();
    foreignMaker.manufacturer = Sig("ABCD");
    MakerProfileOptions noWhite;
    noWhite.omit = {"wtpt"};
    MakerProfileOptions noGreen;
    noGreen.omit = {"gXYZ"};
    // v4 form: D50 in 'wtpt', the panel white (D65) undone from 'chad'.
    IccProfileLayout v4Chad = MakerProfileLayout();
    v4Chad.version = 0x04300000;
    v4Chad.tags[FindEntry(v4Chad, "wtpt")].data = XyzTagRaw({v4Chad.illuminant});
    IccTagEntry chad;
    chad.signature = Sig("chad");
    chad.data = ChadTag({{{1.0478112, 0.0228866, -0.0501270},
                          {0.0295424, 0.9904844, -0.0170491},
                          {-0.0092345, 0.0150436, 0.7521316}}});
    v4Chad.tags.push_back(chad);

    const struct {
        const char* file;
        IccBytes bytes;
    } profiles[] = {
        {"maker_srgb.icm", MakerProfileBytes(srgb)},
        {"maker_p3.icm", MakerProfileBytes(p3)},
        {"maker_adobe.icm", MakerProfileBytes(adobe)},
        {"maker_no_vcgt.icm", MakerProfileBytes(noVcgt)},
        {"maker_d50_white.icm", MakerProfileBytes(d50White)},
        {"not_a_profile.icm", IccBytes(200, 0x20)},
        {"non_compliant.icm", MakerProfileBytes(formula)},
        {"foreign_creator.icm", WriteIcc(foreignCreator)},
        {"foreign_maker.icm", WriteIcc(foreignMaker)},
        {"no_white.icm", MakerProfileBytes(noWhite)},
        {"no_green.icm", MakerProfileBytes(noGreen)},
        {"maker_v4_chad.icm", WriteIcc(v4Chad)},
        {ambrel_wine::kXStageProfile, ambrel_wine::XStageProfileBytes()},
        {ambrel_wine::kXStageSecondProfile, ambrel_wine::XStageSecondProfileBytes()},
    };
    for (const auto& p : profiles) WriteFile(folder + "/" + p.file, p.bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT\n", argv[0]);
        return 2;
    }
    // No X display: the presets must find no driver here, never a real screen.
    unsetenv("DISPLAY");
    const std::string out = argv[1];
    std::filesystem::create_directories(out + "/profiles");
    std::filesystem::create_directories(out + "/expected");
    WriteProfiles(out + "/profiles");

    int written = 0;
    ambrel_wine::RunRecordCases(Library(), out + "/profiles/", [&](const ambrel_wine::Snapshot& s) {
        const std::vector<unsigned char> bytes = ambrel_wine::EncodeSnapshot(s);
        std::ofstream file(out + "/expected/" + s.name + ".bin", std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!file) {
            std::fprintf(stderr, "cannot write snapshot %s\n", s.name.c_str());
            std::exit(1);
        }
        ++written;
    });
    std::fprintf(stderr, "%d snapshots in %s/expected\n", written, out.c_str());
    return 0;
}
