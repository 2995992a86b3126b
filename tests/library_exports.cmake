# The library's six exports, sorted; the export checks compare against this list.
set(AMBREL_EXPORTS Ambrel_Close Ambrel_GetErrorType Ambrel_Open Ambrel_ResetAll Ambrel_Setting CCTAPI)
