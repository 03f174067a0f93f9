/*
 * Converts the chroma-key fields typed on a camera test page into integers, brings them into
 * range, supplies the defaults and writes the three keys through setfieldbyini. RerenderDebounce
 * holds a single optional deadline, so a burst of changes produces one render.
 */
#include "chroma_test_fields.h"

#include "settings.h"
#include "text.h"

#include <algorithm>

namespace velano::admin {

ChromaFields chromaFieldsFromText(const std::string &soft, const std::string &low, const std::string &upp)
{
    return {parseInt(soft), parseInt(low), parseInt(upp)};
}

void ClampChromaFields(ChromaFields &fields)
{
    // The upper bound is raised before clamping, so the raise can itself be clamped: low 2000 with
    // upp 10 makes upp 2001, and the clamps then give 1019 and 1020.
    if (fields.low >= fields.upp)
        fields.upp = fields.low + 1;
    fields.soft = std::clamp(fields.soft, 0, 255);
    fields.low = std::clamp(fields.low, 0, 1019);
    fields.upp = std::clamp(fields.upp, 0, 1020);
}

ChromaFields ChromaKeyDefaults()
{
    return {120, 530, 600};
}

void saveChromaKeys(const ChromaFields &fields)
{
    setfieldbyini("CHROMEKEY_SOFT", std::to_string(fields.soft), false, kOptions, true, kSisterProduct);
    setfieldbyini("CHROMEKEY_LOW", std::to_string(fields.low), false, kOptions, true, kSisterProduct);
    setfieldbyini("CHROMEKEY_UPP", std::to_string(fields.upp), false, kOptions, true, kSisterProduct);
}

bool RerenderDebounce::due(int64_t nowMs)
{
    // Before the deadline, or with nothing waiting, this reports false; clearing the deadline
    // makes it true only once per burst.
    if (!m_dueAt || nowMs < *m_dueAt)
        return false;
    m_dueAt.reset();
    return true;
}

int64_t RerenderDebounce::remainingMs(int64_t nowMs) const
{
    if (!m_dueAt)
        return -1;
    // A passed deadline reads as 0: due at 1500 with now 1700 gives 0, not -200.
    return std::max<int64_t>(0, *m_dueAt - nowMs);
}

} // namespace velano::admin
