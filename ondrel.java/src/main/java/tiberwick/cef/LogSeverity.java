package tiberwick.cef;

/** The least severe lines CEF writes to its log, the extraction directory's debug.log. */
public enum LogSeverity {
    /** Everything, CEF's and Chromium's debugging lines included. */
    VERBOSE("verbose"),
    /** Information, warnings and errors (the default, as CEF's own). */
    INFO("info"),
    /** Warnings and errors. */
    WARNING("warning"),
    /** Errors. */
    ERROR("error"),
    /** Only what ends the process. */
    FATAL("fatal"),
    /** Nothing. */
    DISABLE("disable");

    final String settingValue;

    LogSeverity(String settingValue) {
        this.settingValue = settingValue;
    }
}
