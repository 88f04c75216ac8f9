// Which OpenGL renderers count as a CPU rasteriser, for the choice of how browser frames are
// composited: real strings as Mesa and the vendors' drivers report them.
#include "ViewComposition.h"

#include <QtTest>

using platform::ViewComposition;

class TestComposition : public QObject {
    Q_OBJECT

private slots:
    void softwareRenderer_data()
    {
        QTest::addColumn<QByteArray>("renderer");
        QTest::addColumn<bool>("software");
        QTest::newRow("llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
        QTest::newRow("softpipe") << QByteArray("softpipe") << true;
        QTest::newRow("classic swrast") << QByteArray("Software Rasterizer") << true;
        QTest::newRow("swr") << QByteArray("SWR (LLVM 12.0.0, 256 bits)") << true;
        QTest::newRow("no context") << QByteArray() << true;
        QTest::newRow("blank") << QByteArray("  ") << true;
        // Mesa's hardware drivers say "Mesa" too: that alone must not mean software.
        QTest::newRow("Mesa Intel") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
        QTest::newRow("AMD radeonsi") << QByteArray("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)") << false;
        QTest::newRow("NVIDIA") << QByteArray("NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2") << false;
        QTest::newRow("virgl") << QByteArray("virgl (Intel(R) Iris(R) Xe Graphics)") << false;
    }

    void softwareRenderer()
    {
        QFETCH(QByteArray, renderer);
        QFETCH(bool, software);
        QCOMPARE(ViewComposition::isSoftwareRenderer(renderer), software);
    }

    // Extension lists as the servers report them (xdpyinfo), cut to what tells them apart.
    void serverGpu_data()
    {
        QTest::addColumn<QByteArrayList>("extensions");
        QTest::addColumn<bool>("gpu");
        const QByteArrayList common{"BIG-REQUESTS", "Composite",       "DAMAGE",   "GLX",   "MIT-SHM",
                                    "Present",      "RANDR",           "RENDER",   "SHAPE", "SYNC",
                                    "XFIXES",       "XInputExtension", "XKEYBOARD"};
        QTest::newRow("Xvfb") << common << false;
        QTest::newRow("VNC server") << QByteArrayList{"BIG-REQUESTS", "GLX", "MIT-SHM", "RANDR", "VNC-EXTENSION"}
                                    << false;
        QTest::newRow("nothing") << QByteArrayList{} << false;
        QTest::newRow("Xorg, modesetting") << common + QByteArrayList{"DRI2", "DRI3"} << true;
        QTest::newRow("Xorg, DRI2 only") << common + QByteArrayList{"DRI2"} << true;
        QTest::newRow("XWayland with glamor") << common + QByteArrayList{"DRI3", "XWAYLAND"} << true;
        QTest::newRow("Xorg, NVIDIA's driver") << common + QByteArrayList{"NV-CONTROL", "NV-GLX"} << true;
        // A name that only contains one of them is not it.
        QTest::newRow("look-alike") << common + QByteArrayList{"XDRI3-TEST"} << false;
    }

    void serverGpu()
    {
        QFETCH(QByteArrayList, extensions);
        QFETCH(bool, gpu);
        QCOMPARE(ViewComposition::serverOffersGpu(extensions), gpu);
    }
};

QTEST_GUILESS_MAIN(TestComposition)
#include "tst_composition.moc"
