/*
 * Keeps a copy of one tagMEDIAOPT_8 record and answers typed getters from it. A getter returns 1
 * with the value only when Init was given a record, its version is at least the one that first
 * carries the value, and the value's bit is set in field. Otherwise it writes 0, or full duty, and
 * returns 0. Duty values are scaled per plane by the factors set through the Set_duty_default
 * methods, and the feeding offset is shifted by m_feedAdjust.
 */
#include "printmode/MediaOpt.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Versions that first carry each group of values.
constexpr uint16_t kV1 = 1, kV2 = 2, kV3 = 3, kV4 = 4, kV5 = 5, kV7 = 7, kV8 = 8;

// factor is a fixed-point multiplier over 1024: a factor of 512 with a duty of 300 gives 150. The
// product is formed in 64 bits before the division truncates.
int32_t Scaled(int16_t factor, int64_t duty) { return static_cast<int32_t>(factor * duty / 1024); }

}  // namespace

CMediaOpt::CMediaOpt()
{
    std::memset(&m_media, 0, sizeof m_media);
    std::fill(std::begin(m_dutyDefault), std::end(m_dutyDefault), kDutyFull);
}

void CMediaOpt::Init(const tagMEDIAOPT_8* media)
{
    // A null record clears the copy and marks it absent, so every getter then reports absence.
    if (media == nullptr) {
        std::memset(&m_media, 0, sizeof m_media);
        m_present = 0;
        return;
    }
    // The caller must supply a whole record of sizeof m_media bytes.
    std::memcpy(&m_media, media, sizeof m_media);
    m_present = 1;
}

int CMediaOpt::Get_version(uint16_t* out) const
{
    if (out == nullptr) return 0;
    *out = m_present ? m_media.version : 0;
    return m_present ? 1 : 0;
}

void CMediaOpt::Set_duty_default(int16_t v) { std::fill(std::begin(m_dutyDefault), std::end(m_dutyDefault), v); }

void CMediaOpt::Set_duty_default_multi(const int16_t* values, int n)
{
    if (values == nullptr) return;
    n = std::min(n, kDutyPlanes);
    // Negative entries become kDutyFull. Planes at or beyond n keep their earlier factors, and n
    // <= 0 changes nothing.
    for (int i = 0; i < n; ++i) m_dutyDefault[i] = values[i] < 0 ? kDutyFull : values[i];
}

bool CMediaOpt::Has(uint32_t bit, uint16_t minVersion) const
{
    return m_present && m_media.version >= minVersion && (m_media.field & bit) != 0;
}

// This reads the member through a pointer-to-member and casts it to T. On absence it writes 0, so
// *out is always set.
template <typename T, typename F>
int CMediaOpt::Gated(uint32_t bit, uint16_t minVersion, F field, T* out) const
{
    if (out == nullptr) return 0;
    if (!Has(bit, minVersion)) {
        *out = 0;
        return 0;
    }
    *out = static_cast<T>(m_media.*field);
    return 1;
}

int CMediaOpt::Get_feeding_offset(int16_t* out) const
{
    // m_feedAdjust is added only when the offset is present, and the sum is narrowed back to
    // int16_t.
    if (Gated(MEDIAOPT_FEED_OFFSET, kV1, &tagMEDIAOPT_8::feeding_offset, out) == 0) return 0;
    *out = static_cast<int16_t>(*out + m_feedAdjust);
    return 1;
}

int CMediaOpt::Get_path_delay_time(int16_t* out) const
{
    return Gated(MEDIAOPT_PATH_DELAY, kV1, &tagMEDIAOPT_8::path_delay_time, out);
}

int CMediaOpt::Get_paper_thickness(uint16_t* out) const
{
    if (out == nullptr) return 0;
    // The 1/100 mm value, available from version 8, takes precedence. Only without it is the older
    // 1/10 mm value scaled: 25 becomes 250, while 7000 saturates at 65535.
    if (Has(MEDIAOPT_THICK_001, kV8)) {
        *out = m_media.paper_thickness;
        return 1;
    }
    if (Has(MEDIAOPT_THICK_01, kV1)) {
        // 1/10 mm to 1/100 mm, saturated rather than wrapped.
        *out = static_cast<uint16_t>(std::min<uint32_t>(m_media.paper_thickness * 10u, 0xFFFF));
        return 1;
    }
    *out = 0;
    return 0;
}

int CMediaOpt::Get_vacuum_intensity(uint16_t* out) const
{
    return Gated(MEDIAOPT_VACUUM, kV1, &tagMEDIAOPT_8::vacuum_intensity, out);
}

int CMediaOpt::Get_cutting_adjustment(int32_t* out) const
{
    return Gated(MEDIAOPT_CUT_ADJUST, kV1, &tagMEDIAOPT_8::cutting_adjustment, out);
}

int CMediaOpt::Get_page_delay_time(int16_t* out) const
{
    return Gated(MEDIAOPT_PAGE_DELAY, kV1, &tagMEDIAOPT_8::page_delay_time, out);
}

int CMediaOpt::Get_platen_gap_mode(uint16_t* out) const
{
    return Gated(MEDIAOPT_PALATEN_GAP, kV2, &tagMEDIAOPT_8::platen_gap_mode, out);
}

int CMediaOpt::Get_feed_roller_type(uint16_t* out) const
{
    return Gated(MEDIAOPT_FEED_ROLLER, kV2, &tagMEDIAOPT_8::feed_roller_type, out);
}

int CMediaOpt::Get_auto_dp_delay_time(int16_t* out) const
{
    return Gated(MEDIAOPT_AUTO_DP_DELAY, kV2, &tagMEDIAOPT_8::auto_dp_delay_time, out);
}

int CMediaOpt::Get_roll_tension_mode(uint16_t* out) const
{
    return Gated(MEDIAOPT_ROLL_TENSION, kV3, &tagMEDIAOPT_8::roll_tension_mode, out);
}

int CMediaOpt::Get_num_overprint(uint16_t* out) const
{
    // A stored count of 0 is reported as absent, though 0 is still written.
    return Gated(MEDIAOPT_OVERPRINT, kV4, &tagMEDIAOPT_8::num_overprint, out) == 1 && *out != 0 ? 1 : 0;
}

int CMediaOpt::Get_auto_dp_doc_type(int32_t* out) const
{
    return Gated(MEDIAOPT_AUTO_DP_DOC, kV5, &tagMEDIAOPT_8::auto_dp_doc_type, out);
}

int CMediaOpt::Get_page_margin(uint16_t* out) const
{
    return Gated(MEDIAOPT_PAGE_MARGIN, kV7, &tagMEDIAOPT_8::page_margin, out);
}

int CMediaOpt::Get_top_margin(uint16_t* out) const
{
    return Gated(MEDIAOPT_TOP_MARGIN, kV7, &tagMEDIAOPT_8::top_margin, out);
}

int CMediaOpt::Get_eject_roller(uint16_t* out) const
{
    return Gated(MEDIAOPT_EJECT_ROLLER, kV7, &tagMEDIAOPT_8::eject_roller, out);
}

int CMediaOpt::Get_user_media_number(int32_t* out) const
{
    // This value has no bit name of its own in the record's header.
    constexpr uint32_t kUserMediaBit = 0x200000;
    return Gated(kUserMediaBit, kV8, &tagMEDIAOPT_8::user_media_number, out);
}

int CMediaOpt::Get_duty(int planes, int32_t* out) const
{
    if (out == nullptr) return 0;
    if (!m_present || m_media.version == 0 || planes < 1) {
        *out = kDutyFull;
        return 0;
    }
    const int n = std::min(planes, kDutyPlanes);
    // The multi-plane duties win over the single duty. With factors 1024 and 512 and duties 100
    // and 100, the sum is 100 + 50 = 150, so the result is 75.
    if (Has(MEDIAOPT_DUTY_MULTI, kV8)) {
        int64_t sum = 0;
        for (int i = 0; i < n; ++i)
            sum += Scaled(m_dutyDefault[i], static_cast<int32_t>(m_media.multi_duty[i]));
        *out = static_cast<int32_t>(sum / n);
        return 1;
    }
    if (Has(MEDIAOPT_DUTY, kV1)) {
        *out = Scaled(m_dutyDefault[0], m_media.duty);
        return 1;
    }
    *out = kDutyFull;
    return 0;
}

int CMediaOpt::Get_duty_multi(int planes, int32_t* out) const
{
    if (out == nullptr || planes < 1) return 0;
    const int n = std::min(planes, kDutyPlanes);
    const bool multi = Has(MEDIAOPT_DUTY_MULTI, kV8);
    const bool single = !multi && Has(MEDIAOPT_DUTY, kV1);
    for (int i = 0; i < n; ++i) {
        // The single duty is scaled by each plane's own factor, so entries can differ. Only
        // min(planes, kDutyPlanes) entries of out are written.
        if (multi) out[i] = Scaled(m_dutyDefault[i], static_cast<int32_t>(m_media.multi_duty[i]));
        else if (single) out[i] = Scaled(m_dutyDefault[i], m_media.duty);
        else out[i] = kDutyFull;
    }
    return multi || single ? 1 : 0;
}
