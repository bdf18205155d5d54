// The job's media options: a copy of the host's media-option record, read
// through getters that give a value only when the record is present, its
// version carries the value and the value's field bit is set. The print mode
// supplies the default duty factors and a feeding-offset adjustment.
#ifndef QZ_PRINTMODE_MEDIAOPT_H
#define QZ_PRINTMODE_MEDIAOPT_H

#include <cstdint>

#include "job_records.h"

class CMediaOpt {
public:
    static constexpr int kDutyPlanes = MEDIAOPT_MULTI_DUTY_COUNT;
    static constexpr int16_t kDutyFull = MEDIAOPT_DUTY_FULL;  // Q10: 1024 = 100 %

    CMediaOpt();

    // Null clears the copy and marks the options absent.
    void Init(const tagMEDIAOPT_8* media);
    uint32_t IsInit() const { return m_present; }
    const tagMEDIAOPT_8& GetRecord() const { return m_media; }

    int Get_version(uint16_t* out) const;

    // All defaults become v.
    void Set_duty_default(int16_t v);
    // Default i = values[i], or 1024 where values[i] is negative (at most 16).
    void Set_duty_default_multi(const int16_t* values, int n);
    // Signed adjustment that Get_feeding_offset adds to the host's value.
    void Set_feeding_offset_adjust(int8_t adjust) { m_feedAdjust = adjust; }

    // Each getter: 1 and the value when available, else 0 and 0.
    int Get_feeding_offset(int16_t* out) const;
    int Get_path_delay_time(int16_t* out) const;
    int Get_paper_thickness(uint16_t* out) const;  // in 1/100 mm
    int Get_vacuum_intensity(uint16_t* out) const;
    int Get_cutting_adjustment(int32_t* out) const;
    int Get_page_delay_time(int16_t* out) const;
    int Get_platen_gap_mode(uint16_t* out) const;
    int Get_feed_roller_type(uint16_t* out) const;
    int Get_auto_dp_delay_time(int16_t* out) const;
    int Get_roll_tension_mode(uint16_t* out) const;
    int Get_num_overprint(uint16_t* out) const;  // a stored 0 also gives 0
    int Get_auto_dp_doc_type(int32_t* out) const;
    int Get_page_margin(uint16_t* out) const;
    int Get_top_margin(uint16_t* out) const;
    int Get_eject_roller(uint16_t* out) const;
    int Get_user_media_number(int32_t* out) const;

    // Mean duty factor over the planes (Q10); 1024 and 0 when the record
    // gives none. Planes above 16 count as 16.
    int Get_duty(int planes, int32_t* out) const;
    // Duty factor per plane (Q10) into out[0..planes); 1024 each and 0 when
    // the record gives none. At most 16 entries are written.
    int Get_duty_multi(int planes, int32_t* out) const;

private:
    bool Has(uint32_t bit, uint16_t minVersion) const;
    template <typename T, typename F>
    int Gated(uint32_t bit, uint16_t minVersion, F field, T* out) const;

    tagMEDIAOPT_8 m_media;
    uint32_t m_present = 0;
    int16_t m_dutyDefault[kDutyPlanes];
    int8_t m_feedAdjust = 0;
};

#endif
