/*
 * Each function converts a host record into its internal version in the same way. It builds the
 * result in a zeroed local record and copies the version-1 fields without condition. It then
 * copies each later group only when the effective version reaches that group's version, and sets a
 * few defaults where older records lack a field. The local record is copied to *out only at the
 * end, so the early -1 return leaves *out untouched. Every output carries the internal version
 * constant, so readers never look at the host's version.
 */
#include "job/JobRecordConvert.h"

#include <cstring>

namespace {

// The record's version, with newer versions read as the internal one.
unsigned EffectiveVersion(unsigned version, unsigned newest)
{
    // Clamps the version so a newer host's record is read only as far as the internal layout
    // reaches; for example, version 14 against a newest of 12 reads as 12.
    return version > newest ? newest : version;
}

}  // namespace

int UpConvertPRTSTRUCT3(const PRTSTRUCT3* in, tagPRTSTRUCT3_12* out, bool* highDepth)
{
    // Version 0 fails like a null pointer, so a zeroed host record is never converted.
    if (in == nullptr || out == nullptr || in->version == 0)
        return -1;
    const unsigned v = EffectiveVersion(in->version, PRTSTRUCT3_VERSION);
    tagPRTSTRUCT3_12 r;
    // Zeroing the whole local first gives every field an old version lacks the value 0, unless a
    // default is set below.
    std::memset(&r, 0, sizeof r);

    // Version 1: everything through head_ID.
    r.src_format = in->src_format;
    r.prt_format = in->prt_format;
    r.src_resolution = in->src_resolution;
    r.prt_resolution = in->prt_resolution;
    r.src_paper_size = in->src_paper_size;
    r.src_print_area = in->src_print_area;
    r.src_print_area_ex = in->src_print_area_ex;
    r.src_margin = in->src_margin;
    r.media_type = in->media_type;
    r.bit_p_color = in->bit_p_color;
    r.num_copy = in->num_copy;
    r.mw_type = in->mw_type;
    r.ex_option = in->ex_option;
    r.printer_ID = in->printer_ID;
    r.bin_ID = in->bin_ID;
    r.paper_ID = in->paper_ID;
    r.head_ID = in->head_ID;

    // High-depth formats are formats 4, 7 and 10 with the flag added.
    const bool deep = r.src_format == 132 || r.src_format == 135 || r.src_format == 138;
    // The flag is stripped so later layers see only the base format. For example, 135 becomes
    // format 7 and highDepth receives true, while 4 passes through with highDepth false.
    if (deep)
        r.src_format -= SRC_FORMAT_HIGH_DEPTH_FLAG;
    if (highDepth != nullptr)
        *highDepth = deep;

    if (v >= 2)
        r.lpRemoteCmd = in->lpRemoteCmd;
    if (v >= 3) {
        r.lut_format = in->lut_format;
        r.lpCutCmdData = in->lpCutCmdData;
    } else {
        // Records before version 3 carry no LUT format, so it defaults to the printer format
        // rather than 0.
        r.lut_format = r.prt_format;
    }
    if (v >= 4) {
        r.trim_left_margin = in->trim_left_margin;
        r.lpSBString = in->lpSBString;
        r.lpMediaOpt = in->lpMediaOpt;
        r.lpJobData = in->lpJobData;
    }
    if (v >= 5)
        r.lpTrimInfo = in->lpTrimInfo;
    if (v >= 6)
        r.out_tray_ID = in->out_tray_ID;
    if (v >= 7) {
        r.lpHeadInfo = in->lpHeadInfo;
        r.ex_option2 = in->ex_option2;
    }
    if (v >= 8)
        r.lpszHMM_File = in->lpszHMM_File;
    if (v >= 9)
        r.lpBRSData = in->lpBRSData;
    if (v >= 10)
        r.lpInkInfo_Tbl = in->lpInkInfo_Tbl;
    if (v >= 11) {
        // The debug-export callback is only trusted when the host marks it valid.
        r.lpCheckFunc = (r.ex_option2 & EX_OPTION2_CHECKFUNC) ? in->lpCheckFunc : nullptr;
        r.lpDvq = in->lpDvq;
    }
    // Records before version 12 get quality type 1, not the zero left by the memset.
    r.quality_type = v >= 12 ? in->quality_type : 1;
    r.version = PRTSTRUCT3_VERSION;
    *out = r;
    return 0;
}

// Follows the same pattern: colour tuning and the ID and calibration tables are always copied, and
// each later table or page field only from its version up.
int UpConvertHTSTRUCT3(const HTSTRUCT3* in, tagHTSTRUCT3_5* out)
{
    if (in == nullptr || out == nullptr || in->version == 0)
        return -1;
    const unsigned v = EffectiveVersion(in->version, HTSTRUCT3_VERSION);
    tagHTSTRUCT3_5 r;
    std::memset(&r, 0, sizeof r);
    r.color_correction = in->color_correction;
    r.doRotation = in->doRotation;
    r.halftone_type = in->halftone_type;
    r.brightness = in->brightness;
    r.contrast = in->contrast;
    r.saturation = in->saturation;
    r.r_strength = in->r_strength;
    r.g_strength = in->g_strength;
    r.b_strength = in->b_strength;
    r.gamma = in->gamma;
    r.OsCMM = in->OsCMM;
    r.lpID_Tbl = in->lpID_Tbl;
    r.lpCalibratePro = in->lpCalibratePro;
    if (v >= 2)
        r.lpIwf_Tbl = in->lpIwf_Tbl;
    if (v >= 3) {
        r.lpSMBidx_Tbl = in->lpSMBidx_Tbl;
        r.lpSMBCalibrate_Tbl = in->lpSMBCalibrate_Tbl;
        r.lpGRYX_params = in->lpGRYX_params;
    }
    if (v >= 4)
        r.page_option = in->page_option;
    if (v >= 5)
        r.remaining_pages = in->remaining_pages;
    r.version = HTSTRUCT3_VERSION;
    *out = r;
    return 0;
}

// No field group here is keyed to version 6, so a version-6 record converts exactly like a
// version-5 one.
int UpConvertMEDIAOPT(const MEDIAOPT* in, tagMEDIAOPT_8* out)
{
    if (in == nullptr || out == nullptr || in->version == 0)
        return -1;
    const unsigned v = EffectiveVersion(in->version, MEDIAOPT_VERSION);
    tagMEDIAOPT_8 r;
    std::memset(&r, 0, sizeof r);
    r.field = in->field;
    r.duty = in->duty;
    r.feeding_offset = in->feeding_offset;
    r.path_delay_time = in->path_delay_time;
    r.paper_thickness = in->paper_thickness;
    r.vacuum_intensity = in->vacuum_intensity;
    r.cutting_adjustment = in->cutting_adjustment;
    r.page_delay_time = in->page_delay_time;
    if (v >= 2) {
        r.platen_gap_mode = in->platen_gap_mode;
        r.feed_roller_type = in->feed_roller_type;
        r.auto_dp_delay_time = in->auto_dp_delay_time;
    }
    if (v >= 3)
        r.roll_tension_mode = in->roll_tension_mode;
    if (v >= 4)
        r.num_overprint = in->num_overprint;
    if (v >= 5)
        r.auto_dp_doc_type = in->auto_dp_doc_type;
    if (v >= 7) {
        r.page_margin = in->page_margin;
        r.top_margin = in->top_margin;
        r.eject_roller = in->eject_roller;
    }
    if (v >= 8) {
        // From version 8 the whole multi_duty array is copied bytewise at the internal array's
        // size.
        std::memcpy(r.multi_duty, in->multi_duty, sizeof r.multi_duty);
        r.user_media_number = in->user_media_number;
    } else {
        // Older records get MEDIAOPT_DUTY_FULL in every multi_duty entry rather than zeros.
        for (uint32_t& duty : r.multi_duty)
            duty = MEDIAOPT_DUTY_FULL;
    }
    // Only the bits that exist in the record's version are valid.
    static const uint32_t kFieldMask[] = {0, 0x7F, 0x3FF, 0x7FF, 0xFFF};
    // v is at least 1 here, so the index stays in 1..4, and versions 5 and up keep every bit. For
    // example, a version-2 record with field 0xFFF keeps 0x3FF.
    if (v <= 4)
        r.field &= kFieldMask[v];
    r.version = MEDIAOPT_VERSION;
    *out = r;
    return 0;
}

int UpConvertJOBDATA(const JOBDATA* in, tagJOBDATA_6* out)
{
    if (in == nullptr || out == nullptr || in->version == 0)
        return -1;
    const unsigned v = EffectiveVersion(in->version, JOBDATA_VERSION);
    tagJOBDATA_6 r;
    std::memset(&r, 0, sizeof r);
    r.lpInkSetData = in->lpInkSetData;
    r.NumInkSetData = in->NumInkSetData;
    r.lpszOwnerName = in->lpszOwnerName;
    r.OwnerNameSize = in->OwnerNameSize;
    r.lpszDocName = in->lpszDocName;
    r.DocNameSize = in->DocNameSize;
    if (v >= 2) {
        r.lpszHostName = in->lpszHostName;
        r.HostNameSize = in->HostNameSize;
        r.HostNameType = in->HostNameType;
        r.dwJobID = in->dwJobID;
    } else {
        // Without the version-2 host-name block, HostNameType becomes -1 instead of the memset's
        // 0, so 0 is never mistaken for a real type.
        r.HostNameType = -1;
    }
    if (v >= 3) {
        r.lpszVenderInfo = in->lpszVenderInfo;
        r.VenderInfoSize = in->VenderInfoSize;
        r.lpszOsVerInfo = in->lpszOsVerInfo;
        r.OsVerInfoSize = in->OsVerInfoSize;
    }
    if (v >= 4) {
        r.lpszMediaInfo = in->lpszMediaInfo;
        r.MediaInfoSize = in->MediaInfoSize;
    }
    if (v >= 5) {
        r.lpHDDOption = in->lpHDDOption;
        r.NumHDDOption = in->NumHDDOption;
    }
    if (v >= 6)
        r.DisablePrinterErrorCheck = in->DisablePrinterErrorCheck;
    r.version = JOBDATA_VERSION;
    *out = r;
    return 0;
}
