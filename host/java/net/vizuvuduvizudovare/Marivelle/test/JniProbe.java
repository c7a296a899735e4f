package net.vizuvuduvizudovare.Marivelle.test;

// Natives of libhotel_jniprobe: the game's side of the bridge, on demand.
final class JniProbe {
    private JniProbe() {}

    static native void listen(String group, String name);
    static native void send(String name);
    static native int intSetting(String key);
}
