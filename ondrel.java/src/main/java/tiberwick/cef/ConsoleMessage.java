package tiberwick.cef;

/** A message the page wrote to its console: console.log, a warning, an uncaught error. */
public record ConsoleMessage(Level level, String source, int line, String text) {
    public enum Level {
        DEBUG, INFO, WARNING, ERROR;

        /** CEF's log severity: 1 verbose, 2 info, 3 warning, 4 error. */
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
