package tiberwick.cef;

/** How a page's renderer process ended, as CEF tells it. */
public enum TerminationStatus {
    /** It ended with an error of its own. */
    ABNORMAL_TERMINATION,
    /** It was killed (SIGKILL). */
    PROCESS_WAS_KILLED,
    /** It crashed. */
    PROCESS_CRASHED,
    /** It ran out of memory. */
    PROCESS_OOM,
    /** It never started. */
    LAUNCH_FAILED,
    /** The system refused its code. */
    INTEGRITY_FAILURE;

    /** CEF's value, or ABNORMAL_TERMINATION for one it may add. */
    static TerminationStatus of(int cefValue) {
        TerminationStatus[] all = values();
        return cefValue >= 0 && cefValue < all.length ? all[cefValue] : ABNORMAL_TERMINATION;
    }

    /** As the host's event names it. */
    static TerminationStatus named(String name) {
        return switch (name) {
            case "killed" -> PROCESS_WAS_KILLED;
            case "crashed" -> PROCESS_CRASHED;
            case "oom" -> PROCESS_OOM;
            case "launch-failed" -> LAUNCH_FAILED;
            case "integrity-failure" -> INTEGRITY_FAILURE;
            default -> ABNORMAL_TERMINATION;
        };
    }
}
