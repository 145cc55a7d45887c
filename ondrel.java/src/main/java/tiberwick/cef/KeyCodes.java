package tiberwick.cef;

/**
 * Java's key codes (AWT's {@code KeyEvent.VK_*}, the numbers JavaFX's
 * {@code KeyCode.getCode()} gives too) as the Windows virtual-key codes
 * {@link Browser#key} takes. Letters, digits, F-keys, arrows and most named
 * keys are the same numbers; Enter, Delete, Insert, the command key and
 * the punctuation of a US layout differ.
 */
public final class KeyCodes {
    private KeyCodes() {
    }

    /**
     * The Windows virtual-key code of {@code javaKeyCode}; 0 for a key it has none for.
     *
     * @param javaKeyCode AWT's {@code KeyEvent.VK_*} or JavaFX's {@code KeyCode.getCode()}
     * @return the Windows virtual-key code, 1 to 255, or 0
     */
    public static int windowsKeyCode(int javaKeyCode) {
        return switch (javaKeyCode) {
            case 0x0A -> 0x0D;   // Enter
            case 0x7F -> 0x2E;   // Delete
            case 0x9B -> 0x2D;   // Insert
            case 0x9D, 0x20C -> 0x5B;  // Meta, Windows: the left command key
            case 0x20D -> 0x5D;  // Context menu
            case 0x3B -> 0xBA;   // ;
            case 0x3D -> 0xBB;   // =
            case 0x2C -> 0xBC;   // ,
            case 0x2D -> 0xBD;   // -
            case 0x2E -> 0xBE;   // .
            case 0x2F -> 0xBF;   // /
            case 0xC0 -> 0xC0;   // `
            case 0x5B -> 0xDB;   // [
            case 0x5C -> 0xDC;   // backslash
            case 0x5D -> 0xDD;   // ]
            case 0xDE -> 0xDE;   // '
            case 0x9A -> 0x2C;   // Print Screen
            case 0x08, 0x09, 0x10, 0x11, 0x12, 0x13, 0x14, 0x1B, 0x20, 0x90, 0x91 -> javaKeyCode;
            default -> {
                if (javaKeyCode >= 0xF000 && javaKeyCode <= 0xF00B) {
                    yield javaKeyCode - 0xF000 + 0x7C;  // F13 to F24
                }
                boolean same = (javaKeyCode >= 0x21 && javaKeyCode <= 0x28)   // Page Up to arrows
                        || (javaKeyCode >= 0x30 && javaKeyCode <= 0x39)       // digits
                        || (javaKeyCode >= 0x41 && javaKeyCode <= 0x5A)       // letters
                        || (javaKeyCode >= 0x60 && javaKeyCode <= 0x6F)       // number pad
                        || (javaKeyCode >= 0x70 && javaKeyCode <= 0x7B);      // F1 to F12
                yield same ? javaKeyCode : 0;
            }
        };
    }
}
