package tiberwick.cef;

import java.util.EnumSet;
import java.util.Set;

/**
 * A page asks to use something ({@link Permission}): decided once, from any
 * thread, now or later, for all it asks at once. The page waits meanwhile.
 */
public final class PermissionRequest {
    /** How a decision goes to the natives. */
    interface Reply {
        void reply(long permissionId, boolean grant);
    }

    private final long permissionId;
    private final String origin;
    private final Set<Permission> permissions;
    private final Reply reply;
    private final OnceOnly decision = new OnceOnly("the permission request");

    PermissionRequest(long permissionId, String origin, Set<Permission> permissions, Reply reply) {
        this.permissionId = permissionId;
        this.origin = origin;
        this.permissions = Set.copyOf(permissions);
        this.reply = reply;
    }

    /** Reads the natives' comma-separated names. */
    static Set<Permission> permissionsNamed(String names) {
        Set<Permission> permissions = EnumSet.noneOf(Permission.class);
        for (String name : names.split(",")) {
            if (!name.isEmpty()) {
                permissions.add(Permission.named(name));
            }
        }
        return permissions;
    }

    /** @return the origin of the page (or frame) that asks, as Chromium tells it: "https://example.com/" */
    public String origin() {
        return origin;
    }

    /** @return what it asks for */
    public Set<Permission> permissions() {
        return permissions;
    }

    /**
     * Lets the page use what it asked for.
     *
     * @throws IllegalStateException when it was answered already
     */
    public void grant() {
        decide(true);
    }

    /**
     * Refuses it: the page sees what a user's refusal gives it.
     *
     * @throws IllegalStateException when it was answered already
     */
    public void deny() {
        decide(false);
    }

    /** Denies unless decided; for a handler that failed. */
    void denyUnlessDecided() {
        if (decision.first()) {
            reply.reply(permissionId, false);
        }
    }

    private void decide(boolean grant) {
        decision.take();
        reply.reply(permissionId, grant);
    }

    @Override
    public String toString() {
        return "PermissionRequest[" + origin + " " + permissions + "]";
    }
}
