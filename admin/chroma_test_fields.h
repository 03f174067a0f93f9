#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velano::admin {

// The three chroma-key fields of a camera test page: softness, lower and upper bound.
struct ChromaFields {
    int soft = 120;
    int low = 530;
    int upp = 600;
    bool operator==(const ChromaFields &) const = default;
};

// The fields as typed; a text that is no whole number reads as 0.
ChromaFields chromaFieldsFromText(const std::string &soft, const std::string &low, const std::string &upp);

// Brings the fields into range, in this order: an upper bound not above the lower one
// becomes lower + 1; softness into 0..255; lower into 0..1019; upper into 0..1020.
void ClampChromaFields(ChromaFields &fields);

// "Ustawienia domyślne": 120 / 530 / 600.
ChromaFields ChromaKeyDefaults();

// "Zapisz parametry": "CHROMEKEY_SOFT", "CHROMEKEY_LOW", "CHROMEKEY_UPP" from the fields
// as they stand (decimal integers, not clamped).
void saveChromaKeys(const ChromaFields &fields);

// The re-render of a page's result view: one render 500 ms after the last change of a
// burst (an arrow step, leaving a field, the defaults), however many changes came.
class RerenderDebounce {
public:
    static constexpr int kDelayMs = 500;

    // A field changed at this time: the render waits another 500 ms.
    void changed(int64_t nowMs) { m_dueAt = nowMs + kDelayMs; }
    // True once, when the burst has been quiet for 500 ms; the render then runs.
    bool due(int64_t nowMs);
    bool pending() const { return m_dueAt.has_value(); }
    // How long the page's timer should still wait (0 when due, -1 when nothing waits).
    int64_t remainingMs(int64_t nowMs) const;

private:
    std::optional<int64_t> m_dueAt;
};

} // namespace velano::admin
