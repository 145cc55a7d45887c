package tiberwick.cef;

/** Where a download stands. */
public enum DownloadState {
    /** Coming in. */
    IN_PROGRESS("in-progress"),
    /** Stopped by {@link Download#pause()} until it is resumed. */
    PAUSED("paused"),
    /** The file is whole where it was saved. */
    COMPLETE("complete"),
    /** Cancelled: what it wrote is gone. */
    CANCELLED("cancelled"),
    /** It failed (the network, the file); {@link Download#resume()} may try again. */
    INTERRUPTED("interrupted");

    private final String wireName;

    DownloadState(String wireName) {
        this.wireName = wireName;
    }

    /** @return whether nothing more comes of it: complete or cancelled */
    public boolean isEnded() {
        return this == COMPLETE || this == CANCELLED;
    }

    static DownloadState named(String name) {
        for (DownloadState state : values()) {
            if (state.wireName.equals(name)) {
                return state;
            }
        }
        throw new IllegalArgumentException("no download state " + name);
    }
}
