package tiberwick.cef.swing;

import java.awt.Component;
import java.awt.im.InputMethodRequests;

/**
 * What an input method asks of the panel: nothing but where to show its
 * window. With it the input method hands committed text over as
 * InputMethodEvents instead of typing it key by key.
 */
final class CommittedTextOnly implements InputMethodRequests {
    private final Component component;

    CommittedTextOnly(Component component) {
        this.component = component;
    }

    @Override
    public java.awt.Rectangle getTextLocation(java.awt.font.TextHitInfo offset) {
        java.awt.Point at =
                component.isShowing() ? component.getLocationOnScreen() : new java.awt.Point();
        return new java.awt.Rectangle(at.x, at.y, 0, 16);
    }

    @Override
    public java.awt.font.TextHitInfo getLocationOffset(int x, int y) {
        return null;
    }

    @Override
    public int getInsertPositionOffset() {
        return 0;
    }

    @Override
    public java.text.AttributedCharacterIterator getCommittedText(int beginIndex,
            int endIndex, java.text.AttributedCharacterIterator.Attribute[] attributes) {
        return new java.text.AttributedString("").getIterator();
    }

    @Override
    public int getCommittedTextLength() {
        return 0;
    }

    @Override
    public java.text.AttributedCharacterIterator cancelLatestCommittedText(
            java.text.AttributedCharacterIterator.Attribute[] attributes) {
        return null;
    }

    @Override
    public java.text.AttributedCharacterIterator getSelectedText(
            java.text.AttributedCharacterIterator.Attribute[] attributes) {
        return new java.text.AttributedString("").getIterator();
    }
}
