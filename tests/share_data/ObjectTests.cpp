// Widgets and instances: one object per row, counted references, previous states, thumbnails, worker threads.
#include "LibraryFixture.h"

#include "share/qzTagWidget.h"

#include <atomic>
#include <thread>

// Drives a single qzLibrary in the desktop role through the LibraryTest fixture and checks object
// identity, reference counts, stored fields, refused thumbnail names, generated instance code and
// reads from several threads. A test usually saves a row with savedEmbed, hands the returned
// reference to AutoCleanComInterface, and gets instances from shownInstance, which picks up the
// last object RecordingShow was given. Memory and file are checked by separate routes: the search
// calls return live objects, while committed counts rows on its own read-only connection. Calling
// openLibrary again swaps in a new library, so what is searched afterwards has to come from the
// file.
TEST_F(LibraryTest, SearchesReturnTheSameObjectWithOneReferenceEach)
{
    AutoCleanComInterface<qzEmbedWidget> widget(savedEmbed("one"));
    qzWidget* first = library->searchWidgetByID(widget->getDatabaseID());
    qzWidget* second = library->searchWidgetByID(widget->getDatabaseID());
    EXPECT_EQ(first, widget.get());
    EXPECT_EQ(second, widget.get());
    // ours + the library's + two searches
    EXPECT_EQ(widget->AddRef(), 5);
    // Undoes the probing AddRef, which was itself the fifth count: 1 + 1 + 2 + 1 = 5.
    widget->Release();
    first->Release();
    second->Release();
    // An id without a row gives null, and so does 0, the id a widget has before its first save.
    // There is no reference to release in either case.
    EXPECT_EQ(library->searchWidgetByID(widget->getDatabaseID() + 100), nullptr);
    EXPECT_EQ(library->searchWidgetByID(0), nullptr);
}

TEST_F(LibraryTest, ReleaseUnusedMemoryKeepsHeldObjectsAndRebuildsOthers)
{
    AutoCleanComInterface<qzEmbedWidget> held(savedEmbed("held"));
    AutoCleanComInterface<qzObjectIns> instance(shownInstance(held));
    ASSERT_TRUE(instance);
    int instanceId = instance->getDatabaseID();
    qzEmbedWidget* loose = savedEmbed("loose");
    int looseId = loose->getDatabaseID();
    // Gives up the test's only reference, so just the library's own is left and the object counts
    // as unused. The id was copied first because the pointer must not be used after this.
    loose->Release();

    library->releaseUnusedMemory();
    AutoCleanComInterface<qzWidget> again(library->searchWidgetByID(held->getDatabaseID()));
    EXPECT_EQ(again.get(), held.get());
    AutoCleanComInterface<qzObjectIns> sameInstance(library->searchObjInsByID(instanceId));
    EXPECT_EQ(sameInstance.get(), instance.get());
    // Checks the name and not the address: nothing holds the old object any more, so a rebuilt one
    // could land in the same place.
    AutoCleanComInterface<qzWidget> rebuilt(library->searchWidgetByID(looseId));
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->getName(), "loose");
}

TEST_F(LibraryTest, RemovingAnInstanceFromTheCollectionKeepsItsRow)
{
    AutoCleanComInterface<qzEmbedWidget> widget(savedEmbed("w"));
    AutoCleanComInterface<qzObjectIns> instance(shownInstance(widget));
    ASSERT_TRUE(instance);
    int id = instance->getDatabaseID();
    EXPECT_TRUE(library->removeObjectInsFromCollection(instance));
    // The second removal answers false because the instance has already left the collection. The
    // test's own reference keeps the object alive through both calls.
    EXPECT_FALSE(library->removeObjectInsFromCollection(instance));
    AutoCleanComInterface<qzObjectIns> fresh(library->searchObjInsByID(id));
    ASSERT_TRUE(fresh);
    // The removed object is still held, so two equal addresses are impossible unless the library
    // returned that same object. A different pointer therefore proves that a new one was built
    // from the row.
    EXPECT_NE(fresh.get(), instance.get());
    EXPECT_EQ(committed("SELECT count(*) FROM instance WHERE id = " + std::to_string(id)), 1);
    AutoCleanComInterface<qzIView> view(fresh->getView());
    ASSERT_TRUE(view);
    // The view has to lead to the rebuilt object, not to the removed one that shares its id.
    EXPECT_EQ(view->getObjectIns(), fresh.get());
}

TEST_F(LibraryTest, EveryWidgetFieldSurvivesTheFile)
{
    AutoCleanComInterface<qzWebWidget> web(library->createNewWebWidget());
    web->setName("n");
    web->setDescription("d");
    web->setTags("t1 t2");
    web->setWidgetURL("http://example.test/w");
    web->setThumbnailURL("http://example.test/t.png");
    web->setThumbnail("thumb_1.png");
    web->setDownloadedThumbnail(true);
    // Above 2147483647, so a signed 32-bit step anywhere between setter, file and getter would
    // bring it back negative.
    web->setServerWidgetID(4000000000u);
    web->setVersion(7);
    web->setWidth(11);
    web->setHeight(12);
    // Negative positions must survive too, and these differ from -1, the value a new widget starts
    // with. Neighbouring fields get different numbers throughout, so two swapped columns would
    // show up.
    web->setInitialX(-11);
    web->setInitialY(-10);
    web->setColorFilterStatus(2);
    web->setFilterColor(RGB(1, 2, 3));
    web->setReducedWidth(13);
    web->setReducedHeight(14);
    web->setURL("http://example.test/page?a=1&b=2");
    web->setViewWidth(500);
    web->setViewHeight(600);
    web->setOffsetX(-5);
    web->setOffsetY(9);
    ASSERT_TRUE(web->save(false) == nullptr);  // a new row has no previous state
    int id = web->getDatabaseID();
    ASSERT_GT(id, 0);
    // Drops the test's reference before openLibrary replaces the library, so that no widget of the
    // old library is still held here.
    web.reset();
    openLibrary();  // a fresh process view of the file

    AutoCleanComInterface<qzWidget> found(library->searchWidgetByID(id));
    ASSERT_TRUE(found);
    // The converted pointer gets no wrapper of its own, so found has to stay in scope as long as
    // back is read.
    qzWebWidget* back = library->dynamicConvertWebWidget(found);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getName(), "n");
    EXPECT_EQ(back->getDescription(), "d");
    EXPECT_EQ(back->getTags(), "t1 t2");
    EXPECT_EQ(back->getWidgetURL(), "http://example.test/w");
    EXPECT_EQ(back->getThumbnailURL(), "http://example.test/t.png");
    EXPECT_EQ(back->getThumbnail(), "thumb_1.png");
    EXPECT_TRUE(back->isDownloadedThumbnail());
    // A thumbnail URL is set, yet nothing needs downloading, because the downloaded flag was
    // stored along with it.
    EXPECT_FALSE(back->needsThumbnailDownload());
    EXPECT_EQ(back->getServerWidgetID(), 4000000000u);
    EXPECT_EQ(back->getVersion(), 7u);
    EXPECT_EQ(back->getWidth(), 11);
    EXPECT_EQ(back->getHeight(), 12);
    EXPECT_EQ(back->getInitialX(), -11);
    EXPECT_EQ(back->getInitialY(), -10);
    EXPECT_EQ(back->getColorFilterStatus(), 2);
    EXPECT_EQ(back->getFilterColor(), RGB(1, 2, 3));
    EXPECT_EQ(back->getReducedWidth(), 13);
    EXPECT_EQ(back->getReducedHeight(), 14);
    EXPECT_EQ(back->getURL(), "http://example.test/page?a=1&b=2");
    EXPECT_EQ(back->getViewWidth(), 500);
    EXPECT_EQ(back->getViewHeight(), 600);
    EXPECT_EQ(back->getOffsetX(), -5);
    EXPECT_EQ(back->getOffsetY(), 9);
    EXPECT_EQ(library->dynamicConvertWebWidget(nullptr), nullptr);
}

TEST_F(LibraryTest, NewWidgetDefaults)
{
    AutoCleanComInterface<qzEmbedWidget> widget(library->createNewEmbedWidget());
    EXPECT_EQ(widget->getDatabaseID(), 0);
    EXPECT_EQ(widget->getInitialX(), -1);
    EXPECT_EQ(widget->getInitialY(), -1);
    EXPECT_TRUE(widget->isDefaultThumbnail());
    // Without embed code there is nothing to show; setting the code is enough, and no save is
    // needed in between.
    EXPECT_FALSE(widget->canShow());
    widget->setEmbedCode("<embed src=x>");
    EXPECT_TRUE(widget->canShow());
    EXPECT_EQ(library->dynamicConvertWebWidget(widget), nullptr);
}

TEST_F(LibraryTest, ReloadAndSaveHandBackThePreviousState)
{
    AutoCleanComInterface<qzEmbedWidget> widget(savedEmbed("before"));
    widget->setName("unsaved");
    // The returned object carries the state that reload is about to drop, while the widget itself
    // goes back to what its row holds.
    AutoCleanComInterface<qzIWidget> previous = widget->reload();
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous->getName(), "unsaved");
    EXPECT_EQ(widget->getName(), "before");  // unsaved changes dropped

    widget->setName("after");
    previous = widget->save(false);
    ASSERT_TRUE(previous);
    // Save hands back the state from before this change: the reload had restored "before", so that
    // is the name here and not "after" or "unsaved".
    EXPECT_EQ(previous->getName(), "before");
    EXPECT_EQ(previous->getThumbnailPath(), widget->getThumbnailPath());
    // A previous state answers getters and refuses everything else.
    previous->setName("changed copy");
    EXPECT_EQ(previous->getName(), "before");
    EXPECT_FALSE(previous->save(false) != nullptr);
    EXPECT_FALSE(previous->show(nullptr, false));
    EXPECT_FALSE(previous->reload() != nullptr);
    EXPECT_EQ(committed("SELECT count(*) FROM widget WHERE name = 'after'"), 1);
}

TEST_F(LibraryTest, ThumbnailNamesStayInsideTheFolder)
{
    struct Case
    {
        const char* name;
        bool accepted;
    };
    // The accepted names use ASCII letters, digits, dot, hyphen and underscore. The refused ones
    // try parent steps, both kinds of separator, a drive prefix, a space, UTF-8 bytes beyond
    // ASCII, an empty name and null.
    const Case cases[] = {
        {"a.png", true}, {"5f3e-00AB_x.jpeg", true}, {"..", false}, {".", false}, {"../x.png", false},
        {"..\\x.png", false}, {"sub/x.png", false}, {"C:x.png", false}, {"", false}, {"x y.png", false},
        {"\xE4\xB8\xAD.png", false}, {nullptr, false},
    };
    AutoCleanComInterface<qzEmbedWidget> widget(savedEmbed("t"));
    std::string folder = widget->getThumbnailFolder().str();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        // Starts each case from a known name, so a refused one must leave "keep.png" in place and
        // cannot pass on a leftover from the case before.
        widget->setThumbnail("keep.png");
        EXPECT_EQ(widget->setThumbnail(c.name), c.accepted);
        // The name is read only when accepted, so the null case never reaches the string
        // conversion.
        std::string expected = c.accepted ? c.name : "keep.png";
        EXPECT_EQ(widget->getThumbnail(), expected.c_str());
        EXPECT_EQ(widget->getThumbnailPath(), (folder + expected).c_str());
    }
    // Every character here is allowed, so only the length of 101 can be the reason for the
    // refusal.
    std::string longName(101, 'a');
    EXPECT_FALSE(widget->setThumbnail(longName.c_str()));
}

TEST_F(LibraryTest, DefaultThumbnailInAnyCaseIsTheDefault)
{
    // The picture it names is in the folder, and comes back after it was deleted.
    std::wstring picture = env.path(L"qzThumbnail\\qzdefaultTumbnail.png");
    // The first byte of a PNG signature is not a letter; the text "PNG" follows at offset 1.
    EXPECT_EQ(qztest::readFile(picture).value_or("").substr(1, 3), "PNG");
    DeleteFileW(picture.c_str());
    openLibrary();
    EXPECT_TRUE(qztest::fileExists(picture));

    AutoCleanComInterface<qzEmbedWidget> widget(savedEmbed("t"));
    // Moves away from the default first, so that the check after the upper-case name cannot pass
    // on the widget's starting value.
    widget->setThumbnail("mine.png");
    EXPECT_FALSE(widget->isDefaultThumbnail());
    widget->setThumbnail("QZDEFAULTtumbnail.PNG");
    EXPECT_TRUE(widget->isDefaultThumbnail());
    widget->setThumbnailURL("http://x.test/t.png");
    EXPECT_TRUE(widget->needsThumbnailDownload());
}

TEST_F(LibraryTest, InstanceCodeCarriesTheKeysBack)
{
    AutoCleanComInterface<qzEmbedWidget> embed(savedEmbed("e", "<embed src=a>"));
    // These three values are not saved again before the code is built, so the keys must come from
    // the object in memory, not from its row.
    embed->setServerWidgetID(42);
    embed->setColorFilterStatus(1);
    embed->setFilterColor(0x474B49);
    std::string code = embed->getInstanceCode(nullptr).str();
    EXPECT_EQ(code.find("<embed src=a><!--QZ "), 0u) << code;
    // With a null instance the size is the widget's own, 300 by 200 from savedEmbed. The colour is
    // written in decimal: 0x474B49 is 71 * 65536 + 75 * 256 + 73 = 4672329.
    for (const char* key : {"qzid=\"42\"", "qzw=\"300\"", "qzh=\"200\"", "qzcolorfilterstatus=\"1\"",
                            "qzfiltercolor=\"4672329\""})
        EXPECT_NE(code.find(key), std::string::npos) << key << " in " << code;

    AutoCleanComInterface<qzObjectIns> instance(shownInstance(embed));
    ASSERT_TRUE(instance);
    instance->setWidth(640);
    // The instance's width takes the place of the widget's 300 once an instance is passed.
    EXPECT_NE(embed->getInstanceCode(instance).str().find("qzw=\"640\""), std::string::npos);

    AutoCleanComInterface<qzWebWidget> web(library->createNewWebWidget());
    web->setURL("http://x.test/?a=1&b=<2>");
    web->setViewWidth(320);
    std::string clip = web->getInstanceCode(nullptr).str();
    // The URL is escaped for the markup, "&" to "&amp;" and "<2>" to "&lt;2&gt;", while
    // getInstanceURL below returns it raw.
    EXPECT_EQ(clip.find("<qzWeb><url>http://x.test/?a=1&amp;b=&lt;2&gt;</url>"), 0u) << clip;
    EXPECT_NE(clip.find("<viewWidth>320</viewWidth>"), std::string::npos);
    EXPECT_EQ(web->getInstanceURL(nullptr), "http://x.test/?a=1&b=<2>");
}

TEST_F(LibraryTest, WorkerThreadsReadWhileTheGuiThreadWrites)
{
    AutoCleanComInterface<qzIGroup> favourites(library->getSystemWidgetGroup(ESWGT_FAVORITES));
    AutoCleanComInterface<qzEmbedWidget> widget(savedEmbed("shared"));
    widget->setServerWidgetID(77);
    // Stores server id 77 before the workers start to look it up in the group.
    widget->save(false);
    AutoCleanComInterface<qzIView> view(favourites->addWidget(widget));
    std::atomic<bool> stop(false);
    std::atomic<int> wrongAnswers(0), reads(0);
    std::vector<std::thread> workers;
    // The workers capture locals by reference, so they have to be joined before this test's scope
    // ends.
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            while (!stop) {
                AutoCleanComInterface<qzIGroup> group(library->getSystemWidgetGroup(ESWGT_FAVORITES));
                if (group.get() != favourites.get() || group->findWidgetIDByServerID(77) != widget->getDatabaseID())
                    ++wrongAnswers;
                std::string name = widget->getName().str();
                // A worker may catch the name before the first write ("shared") or after one
                // ("name0" to "name199"). Other text would mean it read a half-changed string.
                if (name.compare(0, 4, "name") != 0 && name != "shared")
                    ++wrongAnswers;
                ++reads;
            }
        });
    for (int i = 0; i < 200; ++i) {
        widget->setName(("name" + std::to_string(i)).c_str());
        widget->save(false);
    }
    // A worker may read but not write.
    bool workerSaved = true;
    // Runs while the readers are still busy. workerSaved starts as true, so a false can only come
    // from this thread, and beginDatabase is tried only after save has returned null.
    std::thread([&] { workerSaved = widget->save(false) != nullptr || library->beginDatabase(); }).join();
    // The workers loop until this is set; joining them first would wait forever.
    stop = true;
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(wrongAnswers, 0);
    // Without a single completed read, zero wrong answers would prove nothing.
    EXPECT_GT(reads, 0);
    EXPECT_FALSE(workerSaved);
    EXPECT_EQ(committed("SELECT count(*) FROM widget WHERE name = 'name199'"), 1);
}

TEST_F(LibraryTest, TagWidgetIsFiledAtTheEndOfTheTagGroupWhenFirstSaved)
{
    AutoCleanComInterface<qzIGroup> tags(library->getSystemWidgetGroup(ESWGT_TAGS));
    for (const char* name : {"alpha", "beta"}) {
        AutoCleanComInterface<qzTagWidget> tag(library->createNewTagWidget());
        tag->setName(name);
        tag->setTagSize(14);
        tag->save(false);
        tag->save(false);  // a second save files nothing more
    }
    qzIViewVector views;
    // Two tags saved twice each give 2 views, not 4.
    ASSERT_EQ(tags->getViews(views), 2);
    EXPECT_EQ(views[0]->getWidget()->getName(), "alpha");
    EXPECT_EQ(views[1]->getWidget()->getName(), "beta");
    // Positions count from 0, so the second tag filed stands at 1.
    EXPECT_EQ(views[1]->getPosition(), 1);
    EXPECT_FALSE(views[0]->getWidget()->canShow());
    views.releaseAll();
}
