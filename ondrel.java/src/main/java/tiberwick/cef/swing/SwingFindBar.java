package tiberwick.cef.swing;

import java.awt.FlowLayout;
import java.awt.event.KeyAdapter;
import java.awt.event.KeyEvent;
import javax.swing.BorderFactory;
import javax.swing.JButton;
import javax.swing.JCheckBox;
import javax.swing.JLabel;
import javax.swing.JPanel;
import javax.swing.JTextField;
import javax.swing.SwingUtilities;
import javax.swing.event.DocumentEvent;
import javax.swing.event.DocumentListener;
import tiberwick.cef.BrowserInput;
import tiberwick.cef.FindBarSearch;

/**
 * The panel's find bar: what it types is found in the page as it types;
 * Enter finds the next match, Shift+Enter the one before, Escape closes it.
 * Its calls leave the event thread on the panel's input.
 */
final class SwingFindBar extends JPanel {
    private static final long serialVersionUID = 1L;

    private final transient FindBarSearch search;
    private final transient Runnable closed;
    final JTextField text = new JTextField(16);
    final JCheckBox matchCase = new JCheckBox("Match case");
    final JLabel status = new JLabel(" ");

    /** {@code closed} runs on the event thread once the bar is closed. */
    SwingFindBar(BrowserInput input, Runnable closed) {
        super(new FlowLayout(FlowLayout.LEFT, 4, 2));
        // A label never empty keeps the bar's height.
        this.search = new FindBarSearch(input, SwingUtilities::invokeLater,
                shown -> status.setText(shown.isEmpty() ? " " : shown));
        this.closed = closed;
        setBorder(BorderFactory.createEtchedBorder());
        JButton previous = new JButton("Previous");
        JButton next = new JButton("Next");
        JButton close = new JButton("Close");
        add(text);
        add(previous);
        add(next);
        add(matchCase);
        add(status);
        add(close);
        setVisible(false);
        text.getDocument().addDocumentListener(new DocumentListener() {
            @Override
            public void insertUpdate(DocumentEvent e) {
                find(true, false);
            }

            @Override
            public void removeUpdate(DocumentEvent e) {
                find(true, false);
            }

            @Override
            public void changedUpdate(DocumentEvent e) {
            }
        });
        text.addKeyListener(new KeyAdapter() {
            @Override
            public void keyPressed(KeyEvent e) {
                if (e.getKeyCode() == KeyEvent.VK_ENTER) {
                    find(!e.isShiftDown(), true);
                } else if (e.getKeyCode() == KeyEvent.VK_ESCAPE) {
                    close();
                }
            }
        });
        previous.addActionListener(e -> find(false, true));
        next.addActionListener(e -> find(true, true));
        matchCase.addActionListener(e -> find(true, false));
        close.addActionListener(e -> close());
    }

    /** Shows the bar with its text selected, ready to type. */
    void open() {
        setVisible(true);
        getParent().revalidate();
        text.selectAll();
        text.requestFocusInWindow();
    }

    void close() {
        if (!isVisible()) {
            return;
        }
        setVisible(false);
        search.stop();
        closed.run();
    }

    private void find(boolean forward, boolean findNext) {
        search.find(text.getText(), matchCase.isSelected(), forward, findNext);
    }
}
