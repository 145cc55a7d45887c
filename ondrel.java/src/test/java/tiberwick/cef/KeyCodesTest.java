package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.awt.event.KeyEvent;
import java.util.LinkedHashMap;
import java.util.Map;
import org.junit.jupiter.api.Test;

/** Java's key codes to Windows virtual-key codes, on a US layout. */
class KeyCodesTest {
    @Test
    void javaKeysMapToWindowsKeys() {
        Map<Integer, Integer> table = new LinkedHashMap<>();
        for (char c = 'A'; c <= 'Z'; c++) {
            table.put(KeyEvent.VK_A + (c - 'A'), (int) c);
        }
        for (char c = '0'; c <= '9'; c++) {
            table.put(KeyEvent.VK_0 + (c - '0'), (int) c);
        }
        for (int f = 0; f < 12; f++) {
            table.put(KeyEvent.VK_F1 + f, 0x70 + f);
        }
        table.put(KeyEvent.VK_F13, 0x7C);
        table.put(KeyEvent.VK_F24, 0x87);
        table.put(KeyEvent.VK_ENTER, 0x0D);
        table.put(KeyEvent.VK_BACK_SPACE, 0x08);
        table.put(KeyEvent.VK_DELETE, 0x2E);
        table.put(KeyEvent.VK_INSERT, 0x2D);
        table.put(KeyEvent.VK_TAB, 0x09);
        table.put(KeyEvent.VK_ESCAPE, 0x1B);
        table.put(KeyEvent.VK_SPACE, 0x20);
        table.put(KeyEvent.VK_LEFT, 0x25);
        table.put(KeyEvent.VK_UP, 0x26);
        table.put(KeyEvent.VK_RIGHT, 0x27);
        table.put(KeyEvent.VK_DOWN, 0x28);
        table.put(KeyEvent.VK_HOME, 0x24);
        table.put(KeyEvent.VK_END, 0x23);
        table.put(KeyEvent.VK_PAGE_UP, 0x21);
        table.put(KeyEvent.VK_PAGE_DOWN, 0x22);
        table.put(KeyEvent.VK_SHIFT, 0x10);
        table.put(KeyEvent.VK_CONTROL, 0x11);
        table.put(KeyEvent.VK_ALT, 0x12);
        table.put(KeyEvent.VK_META, 0x5B);
        table.put(KeyEvent.VK_SEMICOLON, 0xBA);
        table.put(KeyEvent.VK_EQUALS, 0xBB);
        table.put(KeyEvent.VK_COMMA, 0xBC);
        table.put(KeyEvent.VK_MINUS, 0xBD);
        table.put(KeyEvent.VK_PERIOD, 0xBE);
        table.put(KeyEvent.VK_SLASH, 0xBF);
        table.put(KeyEvent.VK_BACK_QUOTE, 0xC0);
        table.put(KeyEvent.VK_OPEN_BRACKET, 0xDB);
        table.put(KeyEvent.VK_BACK_SLASH, 0xDC);
        table.put(KeyEvent.VK_CLOSE_BRACKET, 0xDD);
        table.put(KeyEvent.VK_QUOTE, 0xDE);
        table.put(KeyEvent.VK_NUMPAD0, 0x60);
        table.put(KeyEvent.VK_NUMPAD9, 0x69);
        table.put(KeyEvent.VK_MULTIPLY, 0x6A);
        table.put(KeyEvent.VK_ADD, 0x6B);
        table.put(KeyEvent.VK_SUBTRACT, 0x6D);
        table.put(KeyEvent.VK_DECIMAL, 0x6E);
        table.put(KeyEvent.VK_DIVIDE, 0x6F);
        table.put(KeyEvent.VK_DEAD_GRAVE, 0);  // None of its own.
        table.put(KeyEvent.VK_UNDEFINED, 0);
        table.forEach((java, windows) -> assertEquals(windows, KeyCodes.windowsKeyCode(java),
                KeyEvent.getKeyText(java) + " (" + java + ")"));
        // JavaFX numbers its keys as AWT does.
        assertEquals(0x0D, KeyCodes.windowsKeyCode(javafx.scene.input.KeyCode.ENTER.getCode()));
        assertEquals(0xBA, KeyCodes.windowsKeyCode(javafx.scene.input.KeyCode.SEMICOLON.getCode()));
    }
}
