package tiberwick.cef;

import java.util.Locale;
import java.util.Objects;

/**
 * How a page is printed to PDF ({@link Browser#printToPdf}): paper,
 * margins, orientation, background and header. Lengths are in inches.
 * Every {@code with} method gives a new settings object.
 *
 * <pre>
 * browser.printToPdf(Path.of("page.pdf"), PdfSettings.defaults()
 *         .withPaperSize(8.27, 11.69)   // A4
 *         .withMargins(0.5, 0.5, 0.5, 0.5)
 *         .withBackground(true));
 * </pre>
 *
 * @param landscape the paper turned sideways
 * @param background the page's background colours and images printed
 * @param scale 0.1 to 2; 1 prints the page at its size
 * @param paperWidth 1/24 (3 points, PDF's smallest page) to 200 inches (its largest); with
 *        {@code paperHeight}, 8.5 by 11 (US letter) by default
 * @param paperHeight 1/24 to 200 inches
 * @param margins null for Chromium's default of 1 cm (about 0.4 inches) on every side;
 *        else top, right, bottom and left, each 0 to 200, leaving room on the paper (turned
 *        for landscape)
 * @param pageRanges empty for every page, else such as "1-3,5"; pages beyond the last fail the PDF
 * @param headerTemplate with {@code footerTemplate}, null for no header and footer,
 *        else HTML of the header (empty for Chromium's own, the date and title)
 * @param footerTemplate HTML of the footer (empty for Chromium's own, the address and page numbers)
 * @param preferCssPageSize the page's own {@code @page} size over the paper's
 */
public record PdfSettings(boolean landscape, boolean background, double scale, double paperWidth,
        double paperHeight, double[] margins, String pageRanges, String headerTemplate,
        String footerTemplate, boolean preferCssPageSize) {
    private static final double LETTER_WIDTH = 8.5;
    private static final double LETTER_HEIGHT = 11;
    private static final double MOST_INCHES = 200;
    private static final double LEAST_PAPER_INCHES = 3.0 / 72;
    private static final double DEFAULT_MARGIN = 1 / 2.54;

    /**
     * Settings, checked.
     *
     * @param landscape sideways
     * @param background backgrounds printed
     * @param scale 0.1 to 2
     * @param paperWidth the paper's width
     * @param paperHeight the paper's height
     * @param margins null, or four lengths
     * @param pageRanges the pages; not null
     * @param headerTemplate null, or the header's HTML
     * @param footerTemplate null with {@code headerTemplate}, or the footer's HTML
     * @param preferCssPageSize the page's own size first
     * @throws IllegalArgumentException when a length or the scale is out of range, or the
     *         page ranges are not such as "1-3,5"
     */
    public PdfSettings {
        if (!(scale >= 0.1 && scale <= 2)) {
            throw new IllegalArgumentException("scale must be 0.1 to 2: " + scale);
        }
        checkInches("paperWidth", paperWidth, true);
        checkInches("paperHeight", paperHeight, true);
        if (margins != null) {
            if (margins.length != 4) {
                throw new IllegalArgumentException("margins are top, right, bottom and left");
            }
            margins = margins.clone();
            for (double margin : margins) {
                checkInches("a margin", margin, false);
            }
        }
        checkRoomLeft(landscape, paperWidth, paperHeight, margins);
        checkPageRanges(Objects.requireNonNull(pageRanges, "pageRanges"));
        if ((headerTemplate == null) != (footerTemplate == null)) {
            throw new IllegalArgumentException("a header and a footer go together");
        }
    }

    private static void checkInches(String name, double inches, boolean paper) {
        if (!(inches >= (paper ? LEAST_PAPER_INCHES : 0) && inches <= MOST_INCHES)) {
            throw new IllegalArgumentException(name + " must be "
                    + (paper ? "1/24 (3 points)" : "0") + " or more and at most 200 inches: "
                    + inches);
        }
    }

    /**
     * Chromium's syntax: ranges apart by commas, each "N", "N-M", "N-" or "-M",
     * pages from 1; any other fails the PDF with no reason told. As the
     * natives check it, in the same words.
     */
    private static void checkPageRanges(String ranges) {
        String named = "pageRanges " + JsonText.string(ranges) + ": ";
        String example = " (pages from 1, such as \"1-3,5\" or \"4-\")";
        for (String part : ranges.split(",", -1)) {
            String range = trimmed(part);
            if (range.isEmpty()) {
                continue;
            }
            int dash = range.indexOf('-');
            long from;
            long to;
            if (dash < 0) {
                from = to = pageOf(range);
            } else if (range.indexOf('-', dash + 1) < 0 && !range.equals("-")) {
                String left = trimmed(range.substring(0, dash));
                String right = trimmed(range.substring(dash + 1));
                from = left.isEmpty() ? 1 : pageOf(left);
                to = right.isEmpty() ? Long.MAX_VALUE : pageOf(right);
            } else {
                from = -1;
                to = -1;
            }
            if (from < 0 || to < 0) {
                throw new IllegalArgumentException(named + JsonText.string(range)
                        + " is not a page or a range of pages" + example);
            }
            if (from == 0 || to == 0) {
                throw new IllegalArgumentException(named + "pages count from 1");
            }
            if (from > to) {
                throw new IllegalArgumentException(
                        named + JsonText.string(range) + " ends before it starts");
            }
        }
    }

    private static String trimmed(String text) {
        return text.replaceAll("^[ \\t\\n\\x0B\\f\\r]+|[ \\t\\n\\x0B\\f\\r]+$", "");
    }

    private static long pageOf(String digits) {
        if (digits.isEmpty() || digits.length() > 9
                || !digits.chars().allMatch(c -> c >= '0' && c <= '9')) {
            return -1;
        }
        return Long.parseLong(digits);
    }

    /** Chromium refuses a page its margins leave no room on; a smaller paper ends it. */
    private static void checkRoomLeft(boolean landscape, double paperWidth, double paperHeight,
            double[] margins) {
        double width = landscape ? paperHeight : paperWidth;
        double height = landscape ? paperWidth : paperHeight;
        double[] sides = margins != null ? margins
                : new double[] {DEFAULT_MARGIN, DEFAULT_MARGIN, DEFAULT_MARGIN, DEFAULT_MARGIN};
        if (sides[1] + sides[3] >= width) {
            throw new IllegalArgumentException(
                    "the left and right margins leave no room on a page " + width + " inches wide");
        }
        if (sides[0] + sides[2] >= height) {
            throw new IllegalArgumentException(
                    "the top and bottom margins leave no room on a page " + height
                    + " inches high");
        }
    }

    /** @return US letter, portrait, default margins, no background, no header: as Chromium prints */
    public static PdfSettings defaults() {
        return new PdfSettings(false, false, 1, LETTER_WIDTH, LETTER_HEIGHT, null, "", null, null,
                false);
    }

    /** @return the margins: top, right, bottom, left; null for the default */
    @Override
    public double[] margins() {
        return margins == null ? null : margins.clone();
    }

    /**
     * @param sideways true for landscape
     * @return these settings with that orientation
     */
    public PdfSettings withLandscape(boolean sideways) {
        return new PdfSettings(sideways, background, scale, paperWidth, paperHeight, margins,
                pageRanges, headerTemplate, footerTemplate, preferCssPageSize);
    }

    /**
     * @param printed true to print the page's backgrounds
     * @return these settings with that
     */
    public PdfSettings withBackground(boolean printed) {
        return new PdfSettings(landscape, printed, scale, paperWidth, paperHeight, margins,
                pageRanges, headerTemplate, footerTemplate, preferCssPageSize);
    }

    /**
     * @param factor 0.1 to 2
     * @return these settings with that scale
     */
    public PdfSettings withScale(double factor) {
        return new PdfSettings(landscape, background, factor, paperWidth, paperHeight, margins,
                pageRanges, headerTemplate, footerTemplate, preferCssPageSize);
    }

    /**
     * @param width inches, such as 8.27 for A4
     * @param height inches, such as 11.69 for A4
     * @return these settings with that paper
     */
    public PdfSettings withPaperSize(double width, double height) {
        return new PdfSettings(landscape, background, scale, width, height, margins, pageRanges,
                headerTemplate, footerTemplate, preferCssPageSize);
    }

    /**
     * @param top inches
     * @param right inches
     * @param bottom inches
     * @param left inches
     * @return these settings with those margins; all 0 for none
     */
    public PdfSettings withMargins(double top, double right, double bottom, double left) {
        return new PdfSettings(landscape, background, scale, paperWidth, paperHeight,
                new double[] {top, right, bottom, left}, pageRanges, headerTemplate,
                footerTemplate, preferCssPageSize);
    }

    /**
     * @param ranges such as "1-3,5"; empty for every page
     * @return these settings with those pages
     */
    public PdfSettings withPageRanges(String ranges) {
        return new PdfSettings(landscape, background, scale, paperWidth, paperHeight, margins,
                ranges, headerTemplate, footerTemplate, preferCssPageSize);
    }

    /**
     * A header and footer on every page. Their HTML may hold elements of the
     * classes {@code date}, {@code title}, {@code url}, {@code pageNumber} and
     * {@code totalPages}, which Chromium fills in; empty gives Chromium's own.
     *
     * @param header the header's HTML
     * @param footer the footer's HTML
     * @return these settings with them
     */
    public PdfSettings withHeaderAndFooter(String header, String footer) {
        return new PdfSettings(landscape, background, scale, paperWidth, paperHeight, margins,
                pageRanges, Objects.requireNonNull(header, "header"),
                Objects.requireNonNull(footer, "footer"), preferCssPageSize);
    }

    /**
     * @param prefer true to print at the page's own {@code @page} size
     * @return these settings with that
     */
    public PdfSettings withPreferCssPageSize(boolean prefer) {
        return new PdfSettings(landscape, background, scale, paperWidth, paperHeight, margins,
                pageRanges, headerTemplate, footerTemplate, prefer);
    }

    /** The natives' JSON of these settings. */
    String toJson() {
        StringBuilder json = new StringBuilder("{");
        json.append("\"landscape\":").append(landscape)
                .append(",\"printBackground\":").append(background)
                .append(",\"scale\":").append(number(scale))
                .append(",\"paperWidth\":").append(number(paperWidth))
                .append(",\"paperHeight\":").append(number(paperHeight))
                .append(",\"preferCssPageSize\":").append(preferCssPageSize)
                .append(",\"pageRanges\":").append(JsonText.string(pageRanges));
        if (margins != null) {
            json.append(",\"margins\":{\"top\":").append(number(margins[0]))
                    .append(",\"right\":").append(number(margins[1]))
                    .append(",\"bottom\":").append(number(margins[2]))
                    .append(",\"left\":").append(number(margins[3])).append('}');
        }
        if (headerTemplate != null) {
            json.append(",\"displayHeaderFooter\":true,\"headerTemplate\":")
                    .append(JsonText.string(headerTemplate)).append(",\"footerTemplate\":")
                    .append(JsonText.string(footerTemplate));
        }
        return json.append('}').toString();
    }

    private static String number(double value) {
        return String.format(Locale.ROOT, "%s", value);
    }

    @Override
    public boolean equals(Object other) {
        return other instanceof PdfSettings that && toJson().equals(that.toJson());
    }

    @Override
    public int hashCode() {
        return toJson().hashCode();
    }

    @Override
    public String toString() {
        return "PdfSettings" + toJson();
    }
}
