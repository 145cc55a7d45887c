package tiberwick.cef;

/** Who drives CEF's message loop. */
public enum MessageLoop {
    /** The runtime runs it from the start until it is closed. */
    AUTOMATIC,
    /**
     * Nothing happens in CEF unless the program calls
     * {@link CefRuntime#doMessageLoopWork()}, for programs that interleave
     * CEF's work with their own loop.
     */
    MANUAL
}
