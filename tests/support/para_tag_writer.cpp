#include "support/para_tag_writer.h"

namespace ambrel_test {

IccBytes ParaTag(uint16_t functionType, const std::vector<double>& parameters) {
    IccBytes body;
    PutBe16(body, functionType);
    PutBe16(body, 0);
    for (double p : parameters) PutBe32(body, static_cast<uint32_t>(S15(p)));
    return RawTag("para", body);
}

}  // namespace ambrel_test
