package tiberwick.cef;

/**
 * A message the page wrote to its console: console.log, a warning, an uncaught error.
 *
 * @param level how severe the message is
 * @param source the address of the script that wrote it
 * @param line the line of {@code source} that wrote it
 * @param text the message
 */
public record ConsoleMessage(Level level, String source, int line, String text) {
    /** How severe a console message is. */
    public enum Level {
        /** A debug or verbose message, such as {@code console.debug}. */
        DEBUG,
        /** An ordinary message, such as {@code console.log}. */
        INFO,
        /** A warning, such as {@code console.warn}. */
        WARNING,
        /** An error, such as {@code console.error} or an uncaught exception. */
        ERROR;

        /**
         * CEF's log severity: 1 verbose, 2 info, 3 warning, 4 error.
         *
         * @param cefSeverity CEF's {@code cef_log_severity_t} value
         * @return its level: 5 (fatal) is an error, any unknown number info
         */
        public static Level of(int cefSeverity) {
            return switch (cefSeverity) {
                case 1 -> DEBUG;
                case 3 -> WARNING;
                case 4, 5 -> ERROR;
                default -> INFO;
            };
        }
    }
}
