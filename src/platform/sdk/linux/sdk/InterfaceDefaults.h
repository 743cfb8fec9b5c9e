#pragma once
// On Windows the interfaces our objects implement have methods this program never calls; the
// Windows build gives them plain answers in bases of these names. Our declarations here have
// only the methods the program uses, so each base is the interface itself.

#include "platform/bda/BdaInterfaces.h"
#include "platform/dshow/DeviceInterfaces.h"
#include "platform/dshow/FilterInterfaces.h"
#include "platform/dshow/GraphInterfaces.h"
#include "platform/dshow/Mpeg2Interfaces.h"

using BaseFilterDefaults = IBaseFilter;
using PinDefaults = IPin;
using MemInputPinDefaults = IMemInputPin;
using EnumPinsDefaults = IEnumPins;
using MediaSampleDefaults = IMediaSample;
using Mpeg2DemultiplexerDefaults = IMpeg2Demultiplexer;
using MPEG2PIDMapDefaults = IMPEG2PIDMap;
using DVBSTuningSpaceDefaults = IDVBSTuningSpace;
using DVBSLocatorDefaults = IDVBSLocator;
using DVBTuneRequestDefaults = IDVBTuneRequest;
using TunerDefaults = ITuner;
using BDA_TopologyDefaults = IBDA_Topology;
using BDA_SignalStatisticsDefaults = IBDA_SignalStatistics;
using KsPropertySetDefaults = IKsPropertySet;
using EnumMonikerDefaults = IEnumMoniker;
using MonikerDefaults = IMoniker;
using PropertyBagDefaults = IPropertyBag;
using GraphBuilderDefaults = IGraphBuilder;
using MediaControlDefaults = IMediaControl;
