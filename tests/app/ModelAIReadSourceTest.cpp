#include "ModelFixture.h"

#include "aitools/AIRead.h"
#include "aitools/AIReadWriter.h"
#include "app/ModelAIReadSource.h"
#include "base/Settings.h"
#include "core/AppPaths.h"

using namespace Qt::StringLiterals;

using ModelAIReadSourceTest = ModelFixture;

TEST_F(ModelAIReadSourceTest, TheWriterFollowsTheModel)
{
    Settings::standard().set(AIReadWriter::enabledKey, true);
    const SessionMeta meta = addRecording(1, u"第一讲"_s);
    library().saveTranscript({{0, 3, u"今天聊 cloud"_s}}, meta.id);
    AppModel& m = make();
    ModelAIReadSource source(m);
    EXPECT_EQ(source.libraryRoot(), AppPaths::root());
    EXPECT_EQ(&source.store(), &library());

    AIReadWriter writer;
    writer.setDebounce(10);
    int passes = 0;
    QObject::connect(&writer, &AIReadWriter::passFinished, [&](int) { ++passes; });
    writer.start(&source);
    const QString file = library().file(AIRead::fileName, meta.id);
    ASSERT_TRUE(waitFor([&] { return passes >= 1 && !writer.isRunning(); }));
    EXPECT_TRUE(readFile(file).contains("今天聊 cloud"));

    // A new rule: the readable transcript the writer takes from the model changes with it.
    m.addReplacementRule(u"cloud"_s, u"Claude"_s);
    ASSERT_TRUE(waitFor([&] { return readFile(file).contains("今天聊 Claude"); }));

    // A recording joining a series raises the revision and reloads the list (a
    // pass the rule started may still end first, holding the earlier list).
    m.setSeries(u"周会"_s, meta.id);
    EXPECT_TRUE(waitFor([&] { return readFile(file).contains("周会"); }));
}
